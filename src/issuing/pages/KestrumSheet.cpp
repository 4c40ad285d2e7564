/*
 * Holds the issuing state the four pages share and brings it to disk with the register. Changes
 * travel in a FileTransaction at three levels: a lone save commits itself, Issue lends its
 * transaction to one operation, and WriteTogether joins several operations into one group.
 * m_registerChanged says that the register in memory is ahead of the file. A failed commit leads
 * to a reload of the register, and a failed operation or group also restores State. A journal left
 * by an interrupted operation is dealt with before settings or register are read.
 */
#include "issuing/pages/KestrumSheet.h"

#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "files/FileCalls.h"
#include "files/FileLimits.h"
#include "files/FolderLock.h"
#include "files/WholeFile.h"
#include "config/Settings.h"
#include "text/DisplayLanguage.h"
#include "issuing/pages/DVCertificatePage.h"
#include "issuing/pages/ISCertificatePage.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/pages/LinkCertificate.h"
#include "issuing/frontend/Platform.h"
#include "issuing/register/RegisterRecords.h"
#include "issuing/pages/TrustPointPage.h"

namespace {

// The journal of an operation whose files are being replaced.
const char* const JournalFileName = "halvern.journal";

// The link itself is looked at, so a link whose target is gone still counts as present. A missing
// file gives false, not an exception.
bool Present(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The settings file's content; empty when it cannot be read.
std::string SettingsOnDisk(const std::string& path)
{
    ByteString bytes;
    ReadWholeFile(path, FileLimit::Settings, bytes);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

KestrumSheet::KestrumSheet(Platform& platform, std::string settingsDirectory, Use use)
    : State(DefaultIssuingState(static_cast<std::int64_t>(std::time(nullptr)))),
      m_platform(platform),
      m_settingsDirectory(std::move(settingsDirectory)),
      m_use(use), m_stored(State)
{
    // The settings are read before the pages are made, since the DV page copies its key and
    // certificate paths from State in its constructor. A failed read does not stop construction;
    // m_settingsRead keeps the result.
    LoadSettings();
    m_cvcaPage = std::make_unique<TrustPointPage>(*this);
    m_linkPage = std::make_unique<LinkCertificate>(*this);
    m_dvPage = std::make_unique<DVCertificatePage>(*this);
    m_isPage = std::make_unique<ISCertificatePage>(*this);
}

KestrumSheet::~KestrumSheet() = default;

CertificatePage& KestrumSheet::Page(int index)
{
    switch (index) {
    case 0:
        return *m_cvcaPage;
    case 1:
        return *m_linkPage;
    case 2:
        return *m_dvPage;
    case 3:
        return *m_isPage;
    default:
        throw std::out_of_range("no page " + std::to_string(index));
    }
}

void KestrumSheet::Open(const PageControls& controls)
{
    m_cvcaPage->AttachControls(controls.cvca);
    m_linkPage->AttachControls(controls.link);
    m_dvPage->AttachControls(controls.dv);
    m_isPage->AttachControls(controls.is);
    // Every page needs its controls by now, because OnInitDialog reaches them through Controls,
    // which throws when none are attached.
    for (int index = 0; index < PageCount; ++index)
        Page(index).OnInitDialog();
    m_active = 0;
    Page(m_active).OnSetActive();
}

bool KestrumSheet::SetActivePage(int index, Leave leave)
{
    // Looked up first, so that a bad index throws before the current page is left.
    CertificatePage& next = Page(index);
    if (!LeaveActivePage(leave))
        return false;
    m_active = index;
    next.OnSetActive();
    return true;
}

bool KestrumSheet::LeaveActivePage(Leave leave)
{
    // On an unedited leave SaveSettings keeps the values in State and writes nothing. The flag is
    // cleared on both ways out, or later saves would not reach the disk either.
    m_savesInMemory = leave == Leave::Unedited;
    try {
        const bool left = Page(m_active).OnKillActive();
        m_savesInMemory = false;
        return left;
    } catch (...) {
        m_savesInMemory = false;
        throw;
    }
}

namespace {

// The mnemonic a hierarchy proposes for its terminals: "ISTEST", "ATTEST", "STTEST".
std::string TerminalMnemonic(TerminalType type)
{
    return std::string(InfoOf(type).shortName) + "TEST";
}

} // namespace

void KestrumSheet::CommitTrustPoint(const CvcaState& cvca)
{
    // The DV and terminal pages propose no right the trust point lacks. A trust point of
    // another terminal type starts a hierarchy of that type: they propose every right of it
    // that the trust point holds.
    const RightBits held = cvca.Get(cvca.Type);
    // Compared before State.CVCA is replaced below; afterwards the two types would be equal and a
    // change of hierarchy would go unseen.
    const bool newType = cvca.Type != State.CVCA.Type;
    for (HolderRights* holder : std::initializer_list<HolderRights*>{&State.DV, &State.IS}) {
        const RightBits proposed = newType ? GrantableRights(cvca.Type) : holder->Get(cvca.Type);
        // Rights are narrowed, never added: proposed rights 0110 under a trust point holding 0011
        // become 0010.
        holder->Set(cvca.Type, proposed & held);
    }
    // A terminal mnemonic still at the former type's proposal takes the new type's.
    if (newType && State.IS.MnemonicKey == TerminalMnemonic(State.CVCA.Type))
        State.IS.MnemonicKey = TerminalMnemonic(cvca.Type);
    State.CVCA = cvca;
    // Drafts were made for the trust point that is replaced now.
    State.CvcaDraft = PageDraft();
    State.LinkDraft = PageDraft();
    // The dates proposed under the former trust point are replaced, while the next DV's serial,
    // country and mnemonic stay.
    State.NextDV.EffectiveDate = cvca.EffectiveDate;
    State.NextDV.ExpiryDate = cvca.EffectiveDate + NextDvValidity;
    SaveSettings();
}

std::string KestrumSheet::FolderFile(const char* name) const
{
    return PathInFolder(m_settingsDirectory, name);
}

// Chooses how a command that only reads should open the folder. With a journal present and write
// permission for the effective user it opens for operations, so that the interrupted one can be
// finished first; without that permission it stays a reader, which FinishInterrupted then turns
// away.
KestrumSheet::Use KestrumSheet::ReadingUse(const std::string& settingsDirectory)
{
    const std::string folder = settingsDirectory.empty() ? std::string(".") : settingsDirectory;
    const bool unfinished = Present(PathInFolder(folder, JournalFileName));
    return unfinished && ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0 ? Use::Operations : Use::Reading;
}

std::string KestrumSheet::JournalPath() const
{
    return FolderFile(JournalFileName);
}

void KestrumSheet::SetLock(FolderLock* lock)
{
    m_platform.SetLock(lock, {FolderFile(SettingsFileName), RegisterPath(), JournalPath()});
}

std::string KestrumSheet::RegisterPath() const
{
    return FolderFile(Register::FileName);
}

FileTransaction KestrumSheet::NewTransaction() const
{
    // All transactions of the sheet share this journal path, which is also where FinishInterrupted
    // looks.
    FileTransaction transaction(JournalPath());
    if (m_group)
        transaction.JoinTo(*m_group);
    transaction.Keep({FolderFile(SettingsFileName), RegisterPath(), FolderFile(FolderLock::FileName)});
    // A register that links into another folder is covered by that folder's lock, which the
    // operation holds as well, and belongs to the settings and journal there.
    std::error_code error;
    // Resolving the links gives the folder in which the register really lies, which can differ
    // from the settings folder.
    const std::string registerFolder = std::filesystem::weakly_canonical(RegisterPath(), error).parent_path().string();
    if (!error)
        transaction.Keep({PathInFolder(registerFolder, SettingsFileName), PathInFolder(registerFolder, JournalFileName),
                          PathInFolder(registerFolder, FolderLock::FileName)});
    return transaction;
}

bool KestrumSheet::LoadSettings()
{
    m_settingsRead = ReadSettings();
    return m_settingsRead;
}

bool KestrumSheet::FinishInterrupted()
{
    // A reader must not write, so it cannot finish the operation, and reading on could mix files
    // already replaced with files still old. Without a journal it just goes on.
    if (m_use == Use::Reading) {
        if (!Present(JournalPath()))
            return true;
        m_platform.ShowError(TranslateFilled(
            "An operation in %1 did not finish; the next command that writes there finishes it. Nothing was read.",
            {m_settingsDirectory}));
        return false;
    }
    const FileTransaction::Recovered recovered = FileTransaction::Recover(JournalPath());
    const std::string& reason = recovered.fault.Reason();
    switch (recovered.outcome) {
    case FileTransaction::Recovery::Finished:
        return true;
    case FileTransaction::Recovery::Refused:
        m_platform.ShowError(Translate("The journal of an unfinished operation cannot be used.") + "\n" + reason + "\n" +
                             Translate("Nothing runs here until it is moved: check what it names, then move it out of the folder."));
        return false;
    case FileTransaction::Recovery::Failed:
        m_platform.ShowError(Translate("The unfinished operation could not be finished.") + "\n" + reason);
        return false;
    }
    return false;
}

bool KestrumSheet::ReadSettings()
{
    if (!FinishInterrupted())
        return false;
    if (const Fault fault = ::LoadSettings(State, m_settingsDirectory)) {
        m_platform.ShowError(Translate("The settings could not be read.") + "\n" + fault.Reason());
        return false;
    }
    // From here m_stored mirrors the settings as read, which Unchanged compares with. It stays set
    // even if the register below fails to load.
    m_stored = State;
    const Fault unread = ReloadRegister();
    if (!unread)
        return true;
    m_platform.ShowError(Translate("The register could not be read.") + "\n" + unread.Reason());
    return false;
}

// Replaces the register in memory by the one on disk, dropping rows not yet written. After a
// failure no register is held: Record then throws and RecordNow reports an error, so a register
// that could not be read is not overwritten.
Fault KestrumSheet::ReloadRegister()
{
    m_registerChanged = false;
    try {
        m_register = Register::Load(RegisterPath());
        return {};
    } catch (const std::exception& failure) {
        m_register.reset();
        return Fault(failure.what());
    }
}

void KestrumSheet::StageRegister(FileTransaction& transaction)
{
    if (!m_register || !m_registerChanged)
        return;
    // In a group each operation only leaves a mark, and WriteTogether stages one image with the
    // rows of all of them. Outside a group the image is taken at once, so rows added later need
    // another call.
    if (m_group)
        m_groupRegister = true;
    else
        transaction.StageOwn(RegisterPath(), m_register->Image());
}

void KestrumSheet::DropUnwritten()
{
    // A reload within a group would silently lose the rows of earlier operations that exist in
    // memory alone; the mark makes WriteTogether give up the whole group instead.
    if (m_group)
        m_groupDropped = true;
    else
        ReloadRegister();
}

// Compares renderings of the stored and the current state, not the file's text, so a file that is
// merely laid out differently is not rewritten. A stored state that cannot be rendered counts as
// changed.
bool KestrumSheet::Unchanged(const SettingsFile& settings) const
{
    SettingsFile stored;
    return !RenderSettings(m_stored, m_settingsDirectory, stored) && stored.text == settings.text;
}

// A save outside an operation that changes values is an audit event of its own.
void KestrumSheet::NoteSettingsChange(const std::string& path, const std::string& text)
{
    // Rows that already wait for this save, such as an import's, tell of the change themselves, so
    // no second event is added.
    if (!m_register || m_registerChanged)
        return;
    // The names come from comparing with the file on disk, so this has to run before the new text
    // is written.
    const std::string names = ChangedSettingNames(SettingsOnDisk(path), text);
    if (names.empty())
        return;
    m_register->AddEvent(StampNow(), "settings changed", SettingsFileName, names);
    m_registerChanged = true;
}

void KestrumSheet::Record(const std::function<void(Register&)>& change)
{
    if (!m_register)
        throw std::runtime_error(RegisterPath() + ": the register is not open");
    change(*m_register);
    m_registerChanged = true;
    // With an operation open the changed register is staged at once; otherwise it waits in memory
    // for the next SaveSettings, which m_registerChanged keeps from skipping the write.
    if (m_transaction)
        StageRegister(*m_transaction);
}

// Unlike Record, commits the change in a transaction of its own, without the settings, and reports
// a failure to the user instead of throwing.
bool KestrumSheet::RecordNow(const std::function<void(Register&)>& change)
{
    std::string reason;
    try {
        if (!m_register)
            throw std::runtime_error(RegisterPath() + ": the register is not open");
        change(*m_register);
        m_registerChanged = true;
        FileTransaction transaction = NewTransaction();
        StageRegister(transaction);
        const Fault unwritten = CommitAlone(transaction);
        if (!unwritten)
            return true;
        reason = unwritten.Reason();
    } catch (const std::exception& failure) {
        reason = failure.what();
        // The change may have been half made when it threw. A commit that fails has already
        // dropped the rows in CommitAlone.
        DropUnwritten();
    }
    m_platform.ShowError(Translate("The register could not be written.") + "\n" + reason);
    return false;
}

Fault KestrumSheet::CommitAlone(FileTransaction& transaction)
{
    // Asked right before the commit, so a refusal leaves the disk untouched and only the rows in
    // memory have to go.
    if (Fault refusal = m_platform.ChangeRefusal()) {
        DropUnwritten();
        return refusal;
    }
    const auto failure = transaction.Commit();
    if (failure) {
        DropUnwritten();
        return Fault(failure->text);
    }
    m_registerChanged = false;
    Written(transaction);
    return {};
}

void KestrumSheet::Written(const FileTransaction& transaction)
{
    const std::vector<std::string> targets = transaction.Targets();
    m_written.insert(m_written.end(), targets.begin(), targets.end());
}

std::vector<std::string> KestrumSheet::TakeWritten()
{
    // The list is emptied as it is handed over, so a written path is not told of again by the next
    // call.
    return std::exchange(m_written, {});
}

void KestrumSheet::RecordIssued(const Issued& issued, const std::string& keyReference)
{
    Record([&](Register& entries) {
        entries.AddIssued(IssuedRow(issued.subject, issued.bytes, issued.files.output, keyReference, StampNow()));
    });
}

void KestrumSheet::RecordImport(const std::string& kind, const std::string& chr, const std::string& path)
{
    Record([&](Register& entries) { entries.AddImport(ImportedRow(kind, chr, path, StampNow())); });
}

bool KestrumSheet::SaveSettings()
{
    SettingsFile settings;
    Fault unsaved = RenderSettings(State, m_settingsDirectory, settings);
    // Inside an operation nothing is written here. A state that cannot be rendered throws, so that
    // Issue rolls the operation back instead of completing it without its settings.
    if (m_transaction) {
        if (unsaved)
            throw std::runtime_error(unsaved.Reason());
        m_transaction->StageOwn(settings.path, settings.text);
        StageRegister(*m_transaction);
        return true;
    }
    // A rendering fault is still reported on an unedited leave; only the write is left out.
    if (!unsaved && m_savesInMemory)
        return true;
    if (!unsaved) {
        // Settings that are on disk already or hold no change to those read, and no change
        // to the register, need no writing: nothing is written before an operation or an edit.
        if (!m_registerChanged &&
            (SettingsOnDisk(settings.path) == settings.text || (m_settingsRead && Unchanged(settings))))
            return true;
        // The event has to join the register before it is staged, so that settings and event are
        // committed together.
        NoteSettingsChange(settings.path, settings.text);
        FileTransaction transaction = NewTransaction();
        transaction.StageOwn(settings.path, settings.text);
        StageRegister(transaction);
        unsaved = CommitAlone(transaction);
        if (!unsaved) {
            m_stored = State;
            return true;
        }
    }
    m_platform.ShowError(
        TranslateFilled("The settings could not be saved to %1.", {m_settingsDirectory + "/" + SettingsFileName}) + "\n" +
        unsaved.Reason());
    return false;
}

Outcome KestrumSheet::Issue(const std::function<Outcome(FileTransaction&)>& operation)
{
    const IssuingState before = State;
    FileTransaction transaction = NewTransaction();
    // Nothing is written once the folder changed while a prompt waited.
    transaction.SetStepHook([this](FileTransaction::Step step) {
        if (step == FileTransaction::Step::Journal)
            m_platform.RefuseIfChanged();
    });
    // SaveSettings and Record find the operation's transaction through this pointer. It points to
    // a local object and is therefore cleared on both ways out.
    m_transaction = &transaction;
    Outcome outcome = Outcome::Failed;
    try {
        // Issue does not commit: the operation is given the transaction for that, and Completed is
        // taken to mean that it did.
        outcome = operation(transaction);
    } catch (...) {
        m_transaction = nullptr;
        State = before;
        DropUnwritten();
        throw;
    }
    m_transaction = nullptr;
    // The register on disk holds what was written: the rows of a completed operation, and
    // none of one that did not complete. Within a group the files are written, and told
    // of, with the group's.
    if (outcome != Outcome::Completed) {
        State = before;
        DropUnwritten();
    } else {
        if (!m_group)
            Written(transaction);
        m_stored = State;
    }
    m_registerChanged = false;
    return outcome;
}

Fault KestrumSheet::WriteTogether(const std::vector<std::function<void()>>& operations)
{
    const IssuingState before = State;
    // Each completed operation moves m_stored on although the group's files are not written yet,
    // so going back needs both copies.
    const IssuingState storedBefore = m_stored;
    FileTransaction group = NewTransaction();
    m_group = &group;
    m_groupDropped = false;
    m_groupRegister = false;
    m_groupKeys = ProvenKeys();
    const auto restore = [&] {
        m_group = nullptr;
        State = before;
        m_stored = storedBefore;
    };
    try {
        for (const std::function<void()>& operation : operations) {
            operation();
            // Later operations would build on a state that is about to be discarded.
            if (m_groupDropped)
                break;
        }
    } catch (...) {
        restore();
        ReloadRegister();
        throw;
    }
    if (m_groupDropped) {
        restore();
        // Within the group DropUnwritten only left its mark, so the rows of the earlier operations
        // are still in memory and go now.
        ReloadRegister();
        return Fault("an operation of the group did not complete; nothing of the group was written");
    }
    // Cleared before staging, since StageRegister would otherwise only mark the group again and
    // the register would never be written.
    m_group = nullptr;
    if (m_groupRegister || m_registerChanged) {
        // Issue clears this flag after each operation while m_groupRegister remembers the rows;
        // without raising it again StageRegister would skip them.
        m_registerChanged = true;
        StageRegister(group);
    }
    // A commit that fails reads the register again itself.
    const Fault unwritten = group.Empty() ? Fault() : CommitAlone(group);
    if (unwritten)
        restore();
    return unwritten;
}
