#pragma once

#include <string>

#include "keys/Catalogue.h"

class DataExchange;
class KestrumSheet;
class Platform;

// The common base of the four pages: the sheet they share, their dialog number and the
// controls the sheet attaches when it opens.
class CertificatePage {
public:
    CertificatePage(KestrumSheet& sheet, int dialogId, std::string caption);
    virtual ~CertificatePage();
    CertificatePage(const CertificatePage&) = delete;
    CertificatePage& operator=(const CertificatePage&) = delete;

    int GetDialogId() const { return m_dialogId; }
    // The tab caption ("CVCA", "Link certificates", "DV Certificates", "IS Certificates").
    const std::string& GetCaption() const { return m_caption; }
    // Fills the lists the dialog resource holds (here the country codes); runs once, after
    // the controls are attached and before the first activation.
    virtual void OnInitDialog();
    // Activation: fill the fields from the sheet and write them to the controls.
    virtual void OnSetActive() = 0;
    // Leave: read the controls; false refuses to leave the page. The sheet copies nothing.
    virtual bool OnKillActive();
    // Apply: keeps the page's edits without issuing; false when a check refuses them. The
    // pages that keep their fields on leave keep them so.
    virtual bool OnApply();
    // One line per control of the page's binding table.
    virtual bool DoDataExchange(DataExchange& dx) = 0;

protected:
    // Reads the controls into the fields (true) or writes the fields to the controls (false).
    bool UpdateData(bool saveAndValidate);
    DataExchange& Controls();
    // The sheet's platform; the terminal page's speaks of its hierarchy's terminal type.
    virtual Platform& GetPlatform();
    // The lists of the CVCA and link pages: the algorithms and the resource key sizes.
    void FillAlgorithmLists(int algorithmListId);
    // The key size list of a family: the offered curve names or the RSA sizes, none selected.
    void ShowKeySizes(SignatureAlgorithm algorithm);
    // The key size as one of the algorithm's sizes: itself when it is one, else the
    // family's default (or the first size when the default cannot sign with it).
    static std::string OfferedKeySize(SignatureAlgorithm algorithm, const std::string& keySize);

    KestrumSheet& m_sheet;

private:
    friend class KestrumSheet;
    // The sheet attaches the page's controls when it opens.
    void AttachControls(DataExchange& controls) { m_controls = &controls; }

    int m_dialogId;
    std::string m_caption;
    DataExchange* m_controls = nullptr;
};
