/*
 * Runs one page button of the issuing sheet from the command line: options are written into
 * ControlValues, the page's own handler is called, and its prompts come back as messages named
 * after options. Run hands the work to a folder session, which calls RunOnSheet; that opens the
 * sheet, activates the page, applies the settings, invokes the operation and closes the sheet, in
 * this order. Tables hold what differs by page: the handler for a page and operation, and the
 * algorithm list with its change handler.
 */
#include "cli/PageCommand.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <utility>

#include "cli/ConsolePlatform.h"
#include "cli/FolderSession.h"
#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/frontend/ControlValues.h"
#include "issuing/pages/DVCertificatePage.h"
#include "issuing/pages/ISCertificatePage.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/pages/LinkCertificate.h"
#include "issuing/pages/TrustPointPage.h"

namespace {

// The option to name in a message about a control. Ids can share an option: IDC_NEW_ALGORITHM of
// the link page reports as --algorithm, and both sector key controls as --sector-key. An id
// without a row yields "a control", so the result is never null.
const char* OptionOf(int controlId)
{
    static const std::map<int, const char*> options{
        {IDC_ALGORITHM, "--algorithm"},    {IDC_NEW_ALGORITHM, "--algorithm"}, {IDC_KEY_SIZE, "--key-size"},
        {IDC_COUNTRY, "--country"},        {IDC_MNEMONIC, "--mnemonic"},       {IDC_SERIAL, "--serial"},
        {IDC_EFFECTIVE_DATE, "--effective"}, {IDC_EXPIRY_DATE, "--expiry"},
        {IDC_DESC_TERMS, "--cert-desc"},   {IDC_DESC_ISSUER_NAME, "--issuer-name"},
        {IDC_DESC_ISSUER_URL, "--issuer-url"}, {IDC_DESC_SUBJECT_NAME, "--subject-name"},
        {IDC_DESC_SUBJECT_URL, "--subject-url"}, {IDC_SECTOR_KEY1, "--sector-key"}, {IDC_SECTOR_KEY2, "--sector-key"},
    };
    const auto found = options.find(controlId);
    return found == options.end() ? "a control" : found->second;
}

// The page operations the command line runs, one row per button as the window binds them.
struct PageButton {
    PageIndex page;
    PageOperation operation;
    bool (*run)(KestrumSheet& sheet);
};

// Invoke searches by page and operation; a pair without a row, such as Link with Request, counts
// as an operation that did not complete. The lambdas capture nothing, which lets them convert to
// the plain function pointer in run.
const PageButton Buttons[] = {
    {PageIndex::Cvca, PageOperation::Generate, [](KestrumSheet& s) { return s.CvcaPage().OnGenerate(); }},
    {PageIndex::Cvca, PageOperation::ImportCertificate,
     [](KestrumSheet& s) { return s.CvcaPage().OnImportCertificate(); }},
    {PageIndex::Cvca, PageOperation::ImportKey, [](KestrumSheet& s) { return s.CvcaPage().OnImportPrivateKey(); }},
    {PageIndex::Link, PageOperation::Generate, [](KestrumSheet& s) { return s.LinkPage().OnGenerate(); }},
    {PageIndex::Dv, PageOperation::Generate, [](KestrumSheet& s) { return s.DvPage().OnGenerateCertificate(); }},
    {PageIndex::Dv, PageOperation::Request, [](KestrumSheet& s) { return s.DvPage().OnGenerateRequest(); }},
    {PageIndex::Dv, PageOperation::FromRequest,
     [](KestrumSheet& s) { return s.DvPage().OnCertificateFromRequest(); }},
    {PageIndex::Dv, PageOperation::ImportCertificate, [](KestrumSheet& s) { return s.DvPage().OnImportCertificate(); }},
    {PageIndex::Dv, PageOperation::ImportKey, [](KestrumSheet& s) { return s.DvPage().OnImportPrivateKey(); }},
    {PageIndex::Is, PageOperation::Generate, [](KestrumSheet& s) { return s.IsPage().OnGenerateCertificate(); }},
    {PageIndex::Is, PageOperation::Request, [](KestrumSheet& s) { return s.IsPage().OnGenerateRequest(); }},
    {PageIndex::Is, PageOperation::FromRequest,
     [](KestrumSheet& s) { return s.IsPage().OnCertificateFromRequest(); }},
    {PageIndex::Is, PageOperation::ImportCertificate, [](KestrumSheet& s) { return s.IsPage().OnImportCertificate(); }},
    {PageIndex::Is, PageOperation::ImportKey, [](KestrumSheet& s) { return s.IsPage().OnImportPrivateKey(); }},
};

// The algorithm list of the CVCA and link pages and the page's handler of a new selection.
struct AlgorithmList {
    PageIndex page;
    int listId;
    void (*changed)(KestrumSheet& sheet);
};

const AlgorithmList AlgorithmLists[] = {
    {PageIndex::Cvca, IDC_ALGORITHM, [](KestrumSheet& s) { s.CvcaPage().OnAlgorithmChanged(); }},
    {PageIndex::Link, IDC_NEW_ALGORITHM, [](KestrumSheet& s) { s.LinkPage().OnAlgorithmChanged(); }},
};

// Points into the static table, so the result stays valid; null for the DV and IS pages, which
// have no row. Callers must test for null, as Apply does.
const AlgorithmList* AlgorithmListOf(PageIndex page)
{
    const auto found = std::find_if(std::begin(AlgorithmLists), std::end(AlgorithmLists),
                                    [page](const AlgorithmList& list) { return list.page == page; });
    return found == std::end(AlgorithmLists) ? nullptr : found;
}

} // namespace

PageCommand::PageCommand(ConsolePlatform& platform, CommandFolder folder, std::ostream& errors)
    : m_platform(platform), m_folder(std::move(folder)), m_errors(errors)
{
}

int PageCommand::Run(PageIndex page, PageOperation operation, const PageSettings& settings)
{
    // One operation at a time in a settings folder, from loading to saving.
    FolderSession session(m_platform, m_folder, m_errors);
    return session.Run(KestrumSheet::Use::Operations,
                       [&](KestrumSheet& sheet) { return RunOnSheet(sheet, page, operation, settings); });
}

int PageCommand::RunOnSheet(KestrumSheet& sheet, PageIndex page, PageOperation operation,
                            const PageSettings& settings)
{
    std::array<ControlValues, KestrumSheet::PageCount> controls;
    sheet.Open({controls[0], controls[1], controls[2], controls[3]});
    const int index = static_cast<int>(page);
    ControlValues& pageControls = controls[index];
    // The sheet may refuse to switch. The prompts then come from the page that is still active,
    // not the one asked for, and the command ends before any setting is applied.
    if (index != sheet.GetActiveIndex() && !sheet.SetActivePage(index)) {
        ReportPrompts(controls[sheet.GetActiveIndex()]);
        return 1;
    }
    // 2 also covers a right the terminal type lacks and extensions where none are allowed. The
    // operation has not run by then, and neither OnOK nor OnCancel is called.
    if (!Apply(sheet, page, pageControls, settings))
        return 2;

    const bool completed = Invoke(sheet, page, operation);
    bool left = true;
    if (completed)
        left = sheet.OnOK();
    else
        sheet.OnCancel();
    // Read after the sheet was closed, so that prompts raised by OnOK count as well as those of
    // the operation.
    const int failedChecks = ReportPrompts(pageControls);
    if (!left)
        m_errors << "The page refused to be left; its fields were not kept.\n";
    if (completed && left && failedChecks == 0 && m_platform.ErrorCount() == 0)
        return 0;
    // Speaks only when there is neither a prompt nor a counted error, so that exit code 1 does not
    // come without a word. Cvca with Request, which has no row in Buttons, is such a case.
    if (!completed && failedChecks == 0 && m_platform.ErrorCount() == 0)
        m_errors << "The operation did not complete.\n";
    return 1;
}

bool PageCommand::Apply(KestrumSheet& sheet, PageIndex page, ControlValues& controls, const PageSettings& settings)
{
    const AlgorithmList* algorithmList = AlgorithmListOf(page);
    // The algorithm goes first because its change handler runs at once; the key size and the other
    // fields follow, so that the handler cannot overwrite them.
    if (settings.algorithm && algorithmList) {
        if (!Select(controls, algorithmList->listId, *settings.algorithm, "--algorithm"))
            return false;
        algorithmList->changed(sheet);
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
    if (settings.keyToken)
        controls.SetText(IDC_KEY_TOKEN, *settings.keyToken);
    if (settings.pkcs11Module)
        sheet.State.Pkcs11Module = *settings.pkcs11Module;
    if (settings.dg3)
        controls.SetCheck(IDC_ACCESS_DG3, *settings.dg3);
    if (settings.dg4)
        controls.SetCheck(IDC_ACCESS_DG4, *settings.dg4);
    if (settings.foreign)
        controls.SetRadio(IDC_DOMESTIC_DV, *settings.foreign ? 1 : 0);
    if (!ApplyTerminal(sheet, page, controls, settings))
        return false;
    if (settings.domainParametersAlways)
        controls.SetCheck(IDC_LINK_DOMAIN_PARAMETERS, *settings.domainParametersAlways);
    if (settings.requestFullForm)
        controls.SetCheck(IDC_REQUEST_FULL_FORM, *settings.requestFullForm);
    return true;
}

// The terminal type has to be settled first: the rights, their control ids and the permission to
// carry extensions all depend on it.
bool PageCommand::ApplyTerminal(KestrumSheet& sheet, PageIndex page, ControlValues& controls,
                                const PageSettings& settings)
{
    if (settings.terminalType && page == PageIndex::Cvca) {
        for (const std::string& item : controls.GetItems(IDC_TERMINAL_TYPE)) {
            // A prefix test: "AT" matches an item that starts with "AT ", and the added space
            // keeps a shorter text such as "A" from matching it.
            if (item.rfind(*settings.terminalType + " ", 0) == 0)
                controls.SelectItem(IDC_TERMINAL_TYPE, item);
        }
        sheet.CvcaPage().OnTerminalTypeChanged();
    }
    // On the CVCA page the type is read back from the list, whether or not the option was given:
    // an item starting with "ST" gives "ST", and a name that is not recognised counts as
    // InspectionSystem. The other pages take the type from the CVCA in the sheet's state.
    const std::string typeItem = controls.GetSelectedText(IDC_TERMINAL_TYPE);
    const TerminalType type = page == PageIndex::Cvca
        ? TerminalTypeFromName(typeItem.substr(0, 2)).value_or(TerminalType::InspectionSystem)
        : sheet.State.CVCA.Type;
    // What counts is that the option was given, not its value: withholding DG3 in an AT hierarchy
    // is refused just like granting it. With both given, only --dg3 is named.
    if (type != TerminalType::InspectionSystem && (settings.dg3 || settings.dg4)) {
        m_errors << (settings.dg3 ? "--dg3" : "--dg4") << ": the hierarchy's terminal type " << InfoOf(type).shortName
                 << " has no such right\n";
        return false;
    }
    // Taken in the order given, so a right named twice ends as its last mention says.
    for (const auto& [option, granted] : settings.rights) {
        const TerminalRight* right = RightByOption(type, option);
        if (!right) {
            m_errors << "--" << option << ": the hierarchy's terminal type " << InfoOf(type).shortName
                     << " has no such right\n";
            return false;
        }
        controls.SetCheck(RightControlId(type, right->bit), granted);
    }
    // Extensions need both the IS page and a type other than InspectionSystem. The message names
    // only the first one, though all are turned away.
    if (!settings.extensions.empty() && (page != PageIndex::Is || type == TerminalType::InspectionSystem)) {
        m_errors << OptionOf(settings.extensions.front().first)
                 << ": only the terminal certificates of an AT or ST hierarchy carry extensions\n";
        return false;
    }
    for (const auto& [id, text] : settings.extensions)
        controls.SetText(id, text);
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
    const auto button = std::find_if(std::begin(Buttons), std::end(Buttons), [&](const PageButton& row) {
        return row.page == page && row.operation == operation;
    });
    return button != std::end(Buttons) && button->run(sheet);
}

// The count makes RunOnSheet answer 1 even when the operation itself completed.
int PageCommand::ReportPrompts(const ControlValues& controls)
{
    for (const auto& prompt : controls.Prompts())
        m_errors << OptionOf(prompt.first) << ": " << prompt.second << '\n';
    return static_cast<int>(controls.Prompts().size());
}
