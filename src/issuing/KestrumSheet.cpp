#include "issuing/KestrumSheet.h"

#include <ctime>
#include <stdexcept>

#include "config/Settings.h"
#include "issuing/DVCertificatePage.h"
#include "issuing/ISCertificatePage.h"
#include "issuing/IssueRules.h"
#include "issuing/LinkCertificate.h"
#include "issuing/Platform.h"
#include "issuing/TrustPointPage.h"

namespace {

const char* const SettingsFileName = "halvern.conf";

} // namespace

KestrumSheet::KestrumSheet(Platform& platform, std::string settingsDirectory)
    : State(DefaultIssuingState(static_cast<std::int64_t>(std::time(nullptr)))),
      m_platform(platform),
      m_settingsDirectory(std::move(settingsDirectory))
{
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
    State.NextDV.EffectiveDate = cvca.EffectiveDate;
    State.NextDV.ExpiryDate = cvca.EffectiveDate + NextDvValidity;
    SaveSettings();
}

void KestrumSheet::LoadSettings()
{
    ::LoadSettings(State, m_settingsDirectory);
}

bool KestrumSheet::SaveSettings()
{
    if (::SaveSettings(State, m_settingsDirectory))
        return true;
    m_platform.ShowError("The settings could not be saved to " + m_settingsDirectory + "/" + SettingsFileName + ".");
    return false;
}
