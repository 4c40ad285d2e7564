#pragma once

#include <functional>
#include <memory>
#include <string>

#include "bytes/FileTransaction.h"
#include "config/IssuingState.h"
#include "issuing/Workflow.h"
#include "keys/RandomGenerator.h"

class CertificatePage;
class DataExchange;
class DVCertificatePage;
class ISCertificatePage;
class LinkCertificate;
class Platform;
class TrustPointPage;

// The property sheet without its window: the issuing state, the random generator and the
// four pages, page switching and closing. The front ends show it and forward tab changes,
// OK and Cancel to it.
class KestrumSheet {
public:
    static constexpr int PageCount = 4;

    // Defaults, the random generator, the settings of "halvern.conf" in settingsDirectory,
    // then the pages CVCA, link, DV, IS.
    KestrumSheet(Platform& platform, std::string settingsDirectory);
    ~KestrumSheet();
    KestrumSheet(const KestrumSheet&) = delete;
    KestrumSheet& operator=(const KestrumSheet&) = delete;

    IssuingState State;

    RandomGenerator& Random() { return m_random; }
    Platform& GetPlatform() { return m_platform; }

    TrustPointPage& CvcaPage() { return *m_cvcaPage; }
    LinkCertificate& LinkPage() { return *m_linkPage; }
    DVCertificatePage& DvPage() { return *m_dvPage; }
    ISCertificatePage& IsPage() { return *m_isPage; }
    CertificatePage& Page(int index);
    int GetActiveIndex() const { return m_active; }

    // The controls the front end shows for each page.
    struct PageControls {
        DataExchange& cvca;
        DataExchange& link;
        DataExchange& dv;
        DataExchange& is;
    };
    // Attaches the controls to their pages, fills the pages' lists and shows the first page:
    // its activation runs.
    void Open(const PageControls& controls);
    // Leaves the active page (which may refuse: false) and activates the page at index.
    bool SetActivePage(int index);
    // OK: the active page's leave runs first; true when the sheet may close.
    bool OnOK();
    // Cancel or the close box: closes without the leave.
    void OnCancel() {}

    // A new or imported trust point becomes the current CVCA; the next DV certificate is
    // proposed from its effective date; the settings are saved.
    void CommitTrustPoint(const CvcaState& cvca);

    // Finishes an operation a crash interrupted, then reads the settings; a settings file
    // that cannot be read is shown as an error naming it, and gives false.
    bool LoadSettings();
    // Writes every value; a failed write is shown as an error and gives false. Within
    // Issue the settings join the operation's files instead, and a value that cannot be
    // stored raises the reason.
    bool SaveSettings();
    // Runs one issuing operation: the files it stages and the settings its commit saves are
    // written together when it commits them. When it does not complete, the issuing state
    // returns to what it was.
    Outcome Issue(const std::function<Outcome(FileTransaction&)>& operation);
    const std::string& GetSettingsDirectory() const { return m_settingsDirectory; }

private:
    std::string JournalPath() const;

    Platform& m_platform;
    std::string m_settingsDirectory;
    RandomGenerator m_random;
    std::unique_ptr<TrustPointPage> m_cvcaPage;
    std::unique_ptr<LinkCertificate> m_linkPage;
    std::unique_ptr<DVCertificatePage> m_dvPage;
    std::unique_ptr<ISCertificatePage> m_isPage;
    int m_active = 0;
    FileTransaction* m_transaction = nullptr;
};
