#include "cli/PageCommand.h"

#include <array>
#include <map>
#include <utility>

#include "cli/ConsolePlatform.h"
#include "issuing/ControlIds.h"
#include "issuing/ControlValues.h"
#include "issuing/DVCertificatePage.h"
#include "issuing/ISCertificatePage.h"
#include "issuing/KestrumSheet.h"
#include "issuing/LinkCertificate.h"
#include "issuing/TrustPointPage.h"

namespace {

const char* OptionOf(int controlId)
{
    static const std::map<int, const char*> options{
        {IDC_ALGORITHM, "--algorithm"},    {IDC_NEW_ALGORITHM, "--algorithm"}, {IDC_KEY_SIZE, "--key-size"},
        {IDC_COUNTRY, "--country"},        {IDC_MNEMONIC, "--mnemonic"},       {IDC_SERIAL, "--serial"},
        {IDC_EFFECTIVE_DATE, "--effective"}, {IDC_EXPIRY_DATE, "--expiry"},
    };
    const auto found = options.find(controlId);
    return found == options.end() ? "a control" : found->second;
}

template <typename Page>
bool InvokeHolderPage(Page& page, PageOperation operation)
{
    switch (operation) {
    case PageOperation::Generate:
        return page.OnGenerateCertificate();
    case PageOperation::Request:
        return page.OnGenerateRequest();
    case PageOperation::FromRequest:
        return page.OnCertificateFromRequest();
    case PageOperation::ImportCertificate:
        return page.OnImportCertificate();
    case PageOperation::ImportKey:
        return page.OnImportPrivateKey();
    }
    return false;
}

} // namespace

PageCommand::PageCommand(ConsolePlatform& platform, std::string settingsDirectory, std::ostream& errors)
    : m_platform(platform), m_settingsDirectory(std::move(settingsDirectory)), m_errors(errors)
{
}

int PageCommand::Run(PageIndex page, PageOperation operation, const PageSettings& settings)
{
    KestrumSheet sheet(m_platform, m_settingsDirectory);
    std::array<ControlValues, KestrumSheet::PageCount> controls;
    for (int index = 0; index < KestrumSheet::PageCount; ++index)
        sheet.Page(index).AttachControls(controls[index]);
    sheet.Open();
    const int index = static_cast<int>(page);
    ControlValues& pageControls = controls[index];
    if (index != sheet.GetActiveIndex() && !sheet.SetActivePage(index)) {
        ReportPrompts(controls[sheet.GetActiveIndex()]);
        return 1;
    }
    if (!Apply(sheet, page, pageControls, settings))
        return 2;

    const bool completed = Invoke(sheet, page, operation);
    bool left = true;
    if (completed)
        left = sheet.OnOK();
    else
        sheet.OnCancel();
    const int failedChecks = ReportPrompts(pageControls);
    if (!left)
        m_errors << "The page refused to be left; its fields were not kept.\n";
    if (completed && left && failedChecks == 0 && m_platform.ErrorCount() == 0)
        return 0;
    if (!completed && failedChecks == 0 && m_platform.ErrorCount() == 0)
        m_errors << "The operation did not complete.\n";
    return 1;
}

bool PageCommand::Apply(KestrumSheet& sheet, PageIndex page, ControlValues& controls, const PageSettings& settings)
{
    if (settings.algorithm) {
        const int list = page == PageIndex::Link ? IDC_NEW_ALGORITHM : IDC_ALGORITHM;
        if (!Select(controls, list, *settings.algorithm, "--algorithm"))
            return false;
        if (page == PageIndex::Link)
            sheet.LinkPage().OnAlgorithmChanged();
        else
            sheet.CvcaPage().OnAlgorithmChanged();
    }
    if (settings.keySize && !Select(controls, IDC_KEY_SIZE, *settings.keySize, "--key-size"))
        return false;
    if (settings.country && !Select(controls, IDC_COUNTRY, *settings.country, "--country"))
        return false;
    if (settings.mnemonic)
        controls.SetText(IDC_MNEMONIC, *settings.mnemonic);
    if (settings.serial)
        controls.SetText(IDC_SERIAL, *settings.serial);
    if (settings.effective)
        controls.SetDate(IDC_EFFECTIVE_DATE, *settings.effective);
    if (settings.expiry)
        controls.SetDate(IDC_EXPIRY_DATE, *settings.expiry);
    if (settings.dg3)
        controls.SetCheck(IDC_ACCESS_DG3, *settings.dg3);
    if (settings.dg4)
        controls.SetCheck(IDC_ACCESS_DG4, *settings.dg4);
    if (settings.foreign)
        controls.SetRadio(IDC_DOMESTIC_DV, *settings.foreign ? 1 : 0);
    return true;
}

bool PageCommand::Select(ControlValues& controls, int id, const std::string& text, const char* option)
{
    if (controls.SelectItem(id, text))
        return true;
    m_errors << option << ": \"" << text << "\" is not in the list; choose one of:";
    for (const auto& item : controls.GetItems(id))
        m_errors << " \"" << item << '"';
    m_errors << '\n';
    return false;
}

bool PageCommand::Invoke(KestrumSheet& sheet, PageIndex page, PageOperation operation)
{
    switch (page) {
    case PageIndex::Cvca:
        if (operation == PageOperation::Generate)
            return sheet.CvcaPage().OnGenerate();
        if (operation == PageOperation::ImportCertificate)
            return sheet.CvcaPage().OnImportCertificate();
        return operation == PageOperation::ImportKey && sheet.CvcaPage().OnImportPrivateKey();
    case PageIndex::Link:
        return operation == PageOperation::Generate && sheet.LinkPage().OnGenerate();
    case PageIndex::Dv:
        return InvokeHolderPage(sheet.DvPage(), operation);
    case PageIndex::Is:
        return InvokeHolderPage(sheet.IsPage(), operation);
    }
    return false;
}

int PageCommand::ReportPrompts(const ControlValues& controls)
{
    for (const auto& prompt : controls.Prompts())
        m_errors << OptionOf(prompt.first) << ": " << prompt.second << '\n';
    return static_cast<int>(controls.Prompts().size());
}
