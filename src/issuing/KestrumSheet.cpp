/*
 * Holds the issuing state for the four pages, switches between them and writes the state through a
 * journalled file transaction. SaveSettings commits the settings file alone, unless Issue has set
 * m_transaction; then it stages the file there, to be written with the operation's own files.
 * Saving, issuing and the recovery in LoadSettings share one journal path, which is how an
 * interrupted commit is found again.
 */
#include "issuing/KestrumSheet.h"

#include <ctime>
#include <stdexcept>

#include "bytes/FileWriter.h"
#include "config/Settings.h"
#include "issuing/DVCertificatePage.h"
#include "issuing/ISCertificatePage.h"
#include "issuing/IssueRules.h"
#include "issuing/LinkCertificate.h"
#include "issuing/Platform.h"
#include "issuing/TrustPointPage.h"

namespace {

const char* const SettingsFileName = "halvern.conf";
// The journal of an operation whose files are being replaced.
const char* const JournalFileName = "halvern.journal";

} // namespace

KestrumSheet::KestrumSheet(Platform& platform, std::string settingsDirectory)
    : State(DefaultIssuingState(static_cast<std::int64_t>(std::time(nullptr)))),
      m_platform(platform),
      m_settingsDirectory(std::move(settingsDirectory))
{
    // The settings are loaded before the pages are made, so the pages are built over the loaded
    // State. A failure has already been shown and does not stop the construction.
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
    for (int index = 0; index < PageCount; ++index)
        Page(index).OnInitDialog();
    m_active = 0;
    Page(m_active).OnSetActive();
}

bool KestrumSheet::SetActivePage(int index)
{
    // The page is looked up first, so a bad index throws before the active page is left.
    CertificatePage& next = Page(index);
    if (!Page(m_active).OnKillActive())
        return false;
    m_active = index;
    next.OnSetActive();
    return true;
}

bool KestrumSheet::OnOK()
{
    return Page(m_active).OnKillActive();
}

void KestrumSheet::CommitTrustPoint(const CvcaState& cvca)
{
    State.CVCA = cvca;
    // NextDV is set before saving, since SaveSettings renders State. If saving throws within
    // Issue, Issue restores State.
    State.NextDV.EffectiveDate = cvca.EffectiveDate;
    State.NextDV.ExpiryDate = cvca.EffectiveDate + NextDvValidity;
    SaveSettings();
}

std::string KestrumSheet::JournalPath() const
{
    return (m_settingsDirectory.empty() ? std::string(".") : m_settingsDirectory) + "/" + JournalFileName;
}

bool KestrumSheet::LoadSettings()
{
    std::string reason;
    // Recovery comes before reading, as the settings file may be among the files of the
    // interrupted operation.
    if (!FileTransaction::Recover(JournalPath(), reason)) {
        m_platform.ShowError("The settings could not be read.\n" + reason);
        return false;
    }
    reason = ::LoadSettings(State, m_settingsDirectory);
    if (reason.empty())
        return true;
    m_platform.ShowError("The settings could not be read.\n" + reason);
    return false;
}

bool KestrumSheet::SaveSettings()
{
    std::string reason;
    const std::optional<SettingsFile> settings = RenderSettings(State, m_settingsDirectory, reason);
    // Within Issue, true means staged and not yet written. The throw lets the operation fail as a
    // whole instead of committing its files without the settings.
    if (m_transaction) {
        if (!settings)
            throw std::runtime_error(reason);
        m_transaction->Stage(settings->path, settings->text, FileWriter::Access::Usual,
                             FileWriter::Links::WriteAtTarget);
        return true;
    }
    if (settings) {
        FileTransaction transaction(JournalPath());
        transaction.Stage(settings->path, settings->text, FileWriter::Access::Usual, FileWriter::Links::WriteAtTarget);
        const auto failure = transaction.Commit();
        if (!failure)
            return true;
        reason = failure->text;
    }
    m_platform.ShowError("The settings could not be saved to " + m_settingsDirectory + "/" + SettingsFileName + ".\n" +
                         reason);
    return false;
}

// Issue does not commit; the operation does so itself on the transaction it is given. Calls must
// not be nested, as the inner one would clear m_transaction for the outer.
Outcome KestrumSheet::Issue(const std::function<Outcome(FileTransaction&)>& operation)
{
    const IssuingState before = State;
    FileTransaction transaction(JournalPath());
    m_transaction = &transaction;
    Outcome outcome = Outcome::Failed;
    try {
        outcome = operation(transaction);
    } catch (...) {
        // transaction is local to this call, so the pointer to it must be cleared on both ways
        // out.
        m_transaction = nullptr;
        State = before;
        throw;
    }
    m_transaction = nullptr;
    if (outcome != Outcome::Completed)
        State = before;
    return outcome;
}
