#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/FileTransaction.h"
#include "config/IssuingState.h"
#include "config/Register.h"
#include "issuing/pages/LockedPlatform.h"
#include "issuing/procedures/Issued.h"
#include "issuing/procedures/Outcome.h"
#include "keys/RandomGenerator.h"

class CertificatePage;
class DataExchange;
class DVCertificatePage;
class FolderLock;
class ISCertificatePage;
class LinkCertificate;
class Platform;
struct SettingsFile;
class TrustPointPage;

// The property sheet without its window: the issuing state, the random generator and the
// four pages, page switching and closing. The front ends show it and forward tab changes,
// OK and Cancel to it.
class KestrumSheet {
public:
    static constexpr int PageCount = 4;
    // The settings file in the folder of a hierarchy: what makes a folder one.
    static constexpr const char* SettingsFileName = "halvern.conf";

    // What the sheet is made for: operations, which may write, or reading alone, which
    // writes nothing (not even the recovery of an unfinished operation).
    enum class Use { Operations, Reading };
    // How a reading command opens the folder: for reading, unless an interrupted operation
    // waits there and the folder may be written, which it then finishes first.
    static Use ReadingUse(const std::string& settingsDirectory);

    // Defaults, the random generator, the settings of "halvern.conf" in settingsDirectory,
    // then the pages CVCA, link, DV, IS.
    KestrumSheet(Platform& platform, std::string settingsDirectory, Use use = Use::Operations);
    ~KestrumSheet();
    KestrumSheet(const KestrumSheet&) = delete;
    KestrumSheet& operator=(const KestrumSheet&) = delete;

    IssuingState State;

    RandomGenerator& Random() { return m_random; }
    // The front end's platform, letting the folder's lock go while a prompt waits.
    Platform& GetPlatform() { return m_platform; }
    // The time the operations' prompts waited for answers so far (LockedPlatform::PromptTime).
    std::chrono::steady_clock::duration PromptTime() const { return m_platform.PromptTime(); }
    // The folder lock the running operation holds; nullptr when it ends.
    void SetLock(FolderLock* lock);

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
    // How the active page is left: keeping its fields in the settings, or, when the front
    // end's controls hold no edit, in memory alone, so that a page's own proposals are not
    // written before an operation or an edit.
    enum class Leave { Keep, Unedited };
    // Leaves the active page (which may refuse: false) and activates the page at index.
    bool SetActivePage(int index, Leave leave = Leave::Keep);
    // Leaves the active page without activating another; false when it refuses.
    bool LeaveActivePage(Leave leave);
    // OK: the active page's leave runs first; true when the sheet may close.
    bool OnOK(Leave leave = Leave::Keep) { return LeaveActivePage(leave); }
    // Cancel or the close box: closes without the leave.
    void OnCancel() {}

    // A new or imported trust point becomes the current CVCA; the next DV certificate is
    // proposed from its effective date; the drafts of the CVCA and link pages end; the
    // settings are saved.
    void CommitTrustPoint(const CvcaState& cvca);

    // Finishes an operation a crash interrupted, then reads the settings; a settings file
    // that cannot be read is shown as an error naming it, and gives false. For reading
    // alone an unfinished operation is not finished: it is shown as an error.
    bool LoadSettings();
    // Whether the last LoadSettings read the settings: when not, the state holds what it
    // held before (the defaults at the start).
    bool SettingsRead() const { return m_settingsRead; }
    // Writes every value; a failed write is shown as an error and gives false. Within
    // Issue the settings join the operation's files instead, and a value that cannot be
    // stored raises the reason.
    bool SaveSettings();
    // Runs one issuing operation: the files it stages and the settings its commit saves are
    // written together when it commits them. When it does not complete, the issuing state
    // returns to what it was.
    Outcome Issue(const std::function<Outcome(FileTransaction&)>& operation);
    // Runs operations one after the other as if each were alone, each seeing what those
    // before it added, and writes what they all wrote in one transaction when the last has
    // run: every commit in them (an issue, a row written at once, a save) joins it, so that
    // several operations cost the flushes of one. The files, settings and register on disk
    // then hold all of them, or, when the reason is given, none: the first operation that
    // failed in a way that drops what it added (an issue that did not complete, a commit that
    // failed) drops the whole group, the operations after it do not run, and the sheet holds
    // the settings and register of the disk again. An exception from an operation does the
    // same and goes on to the caller.
    Fault WriteTogether(const std::vector<std::function<void()>>& operations);
    const std::string& GetSettingsDirectory() const { return m_settingsDirectory; }

    // The register of the settings folder ("halvern.register"), as LoadSettings read it and
    // the operations since have added to it; nothing when it could not be read.
    const Register* GetRegister() const { return m_register ? &*m_register : nullptr; }
    std::string RegisterPath() const;
    // Adds rows to the register. Within Issue they are written with the operation's files
    // and settings, and dropped when it does not complete; otherwise with the next
    // SaveSettings. Throws when the register is not open.
    void Record(const std::function<void(Register&)>& change);
    // Adds rows and writes the register at once, with every row not yet written: for a
    // decision that stands whatever the operation does next. False when it could not be
    // written (the error shown).
    bool RecordNow(const std::function<void(Register&)>& change);
    // The certificate the running operation issued, with the holder key in keyReference
    // (empty: the holder keeps it).
    void RecordIssued(const Issued& issued, const std::string& keyReference);
    // The files written since the last call, in the order written; clears the list.
    std::vector<std::string> TakeWritten();
    // A certificate or private key file taken over, with its holder's reference.
    void RecordImport(const std::string& kind, const std::string& chr, const std::string& path);

private:
    std::string JournalPath() const;
    bool ReadSettings();
    // Finishes an operation a crash interrupted; for reading alone an unfinished one stops
    // the reading instead. False, with the reason shown, when the settings may not be read.
    bool FinishInterrupted();
    // A transaction of the folder, in which no output may name the program's own files.
    FileTransaction NewTransaction() const;
    std::string FolderFile(const char* name) const;
    // Stages the register when rows were added; within WriteTogether, notes it for the
    // group's commit instead, which stages it once.
    void StageRegister(FileTransaction& transaction);
    // Drops what was added and not written: the register is read again; within
    // WriteTogether the group is dropped.
    void DropUnwritten();
    // Reads the register from its file again; the reason when it cannot be read.
    Fault ReloadRegister();
    void Written(const FileTransaction& transaction);
    // Commits a transaction of the sheet's own (outside Issue); nothing when written, else
    // the reason, with the register read again from its file.
    Fault CommitAlone(FileTransaction& transaction);
    void NoteSettingsChange(const std::string& path, const std::string& text);
    // Whether settings hold the values last read or written, rendered on the same file.
    bool Unchanged(const SettingsFile& settings) const;

    LockedPlatform m_platform;
    std::string m_settingsDirectory;
    Use m_use;
    RandomGenerator m_random;
    std::unique_ptr<TrustPointPage> m_cvcaPage;
    std::unique_ptr<LinkCertificate> m_linkPage;
    std::unique_ptr<DVCertificatePage> m_dvPage;
    std::unique_ptr<ISCertificatePage> m_isPage;
    int m_active = 0;
    FileTransaction* m_transaction = nullptr;
    // The transaction of WriteTogether, which every commit joins while it runs; whether an
    // operation in it dropped the group, and whether the register is to be written with it.
    FileTransaction* m_group = nullptr;
    bool m_groupDropped = false;
    bool m_groupRegister = false;
    std::optional<Register> m_register;
    // Rows added since the register was last read or written.
    bool m_registerChanged = false;
    bool m_settingsRead = false;
    // While a page without edits is left, its saves keep the values in memory alone.
    bool m_savesInMemory = false;
    // The values as last read from the settings file or written to it.
    IssuingState m_stored;
    std::vector<std::string> m_written;
};
