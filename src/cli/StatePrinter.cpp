/*
 * Describes the issuing state as JSON by opening the sheet on four sets of control values,
 * activating its pages and reading back what they filled in. The proposals for the next link, DV
 * and IS come from the page fields, while the current CVCA and DV are taken partly from the state,
 * since the pages do not show all of it in a usable form.
 */
#include "cli/StatePrinter.h"

#include <array>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "issuing/pages/CertificatePage.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/frontend/ControlValues.h"
#include "issuing/rules/CurrentHolders.h"
#include "issuing/display/DisplayText.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/procedures/KeyStore.h"

namespace {

using Json = nlohmann::ordered_json;

// An inspection system's two rights by data group; another type's granted rights by
// their options.
Json Rights(const ControlValues& page, TerminalType type)
{
    // The shape depends on the type: an inspection system gives an object with both flags, such as
    // {"dg3": true, "dg4": false}, the other types an array that names only what is granted.
    if (type == TerminalType::InspectionSystem)
        return {{"dg3", page.GetCheck(IDC_ACCESS_DG3)}, {"dg4", page.GetCheck(IDC_ACCESS_DG4)}};
    Json granted = Json::array();
    for (const TerminalRight& right : RightsOf(type)) {
        // Reserved rights are passed over before their control is looked up, so they do not appear
        // even when their bit is set.
        if (right.group != RightGroup::Reserved && page.GetCheck(RightControlId(type, right.bit)))
            granted.push_back(right.option);
    }
    return granted;
}

// Country, mnemonic, serial and dates of a page's holder fields.
Json Proposal(const ControlValues& page, TerminalType type)
{
    Json proposal;
    const std::string country = page.GetSelectedText(IDC_COUNTRY);
    const std::string mnemonic = page.GetText(IDC_MNEMONIC);
    const std::string serial = page.GetText(IDC_SERIAL);
    // The three parts are joined without separators: "DE", "CVCA" and "00001" give "DECVCA00001".
    proposal["holderReference"] = EscapeText(country + mnemonic + serial);
    proposal["country"] = EscapeText(country);
    proposal["mnemonic"] = EscapeText(mnemonic);
    proposal["serial"] = serial;
    proposal["effective"] = FormatDateTime(page.GetDate(IDC_EFFECTIVE_DATE));
    proposal["expiry"] = FormatDateTime(page.GetDate(IDC_EXPIRY_DATE));
    proposal["rights"] = Rights(page, type);
    return proposal;
}

} // namespace

Json StatePrinter::Describe(KestrumSheet& sheet)
{
    // The index is the page's position in the sheet: CVCA, link, DV, IS. The pages write into
    // these objects, which are read again below, so they have to live until the description is
    // complete.
    std::array<ControlValues, KestrumSheet::PageCount> controls;
    sheet.Open({controls[0], controls[1], controls[2], controls[3]});
    // Starts at 1, so the first page is read as Open leaves it. The activation has to come before
    // the reads below, as it fills in the proposals.
    for (int index = 1; index < KestrumSheet::PageCount; ++index)
        sheet.Page(index).OnSetActive();
    const ControlValues& cvcaPage = controls[0];
    const ControlValues& linkPage = controls[1];
    const ControlValues& dvPage = controls[2];
    const ControlValues& isPage = controls[3];
    const IssuingState& state = sheet.State;
    const TerminalType type = state.CVCA.Type;

    Json cvca;
    cvca["terminalType"] = InfoOf(type).shortName;
    // From the state: the pages say in words that no trust point or DV exists yet.
    cvca["holderReference"] = EscapeText(CvcaHolderReference(state.CVCA));
    cvca["algorithm"] = cvcaPage.GetSelectedText(IDC_ALGORITHM);
    cvca["keySize"] = EscapeText(state.CVCA.KeySize);
    cvca["effective"] = FormatDateTime(cvcaPage.GetDate(IDC_EFFECTIVE_DATE));
    cvca["expiry"] = FormatDateTime(cvcaPage.GetDate(IDC_EXPIRY_DATE));
    cvca["rights"] = Rights(cvcaPage, type);
    cvca["privateKeyFile"] = EscapeText(cvcaPage.GetText(IDC_PRIVATE_KEY_PATH));
    cvca["keyOnToken"] = KeyStore::IsTokenKey(state.CVCA.PrivateKeyFile);

    Json dv;
    // Reference, dates and key file come from the state because the fields of the DV page hold the
    // proposal for the next DV, reported as nextDv.
    dv["holderReference"] = EscapeText(DvHolderReference(state.DV));
    dv["effective"] = FormatDateTime(state.DV.EffectiveDate);
    dv["expiry"] = FormatDateTime(state.DV.ExpiryDate);
    // Read from the page's check boxes, so the current DV and nextDv report the same rights.
    dv["rights"] = Rights(dvPage, type);
    dv["privateKeyFile"] = EscapeText(state.DV.PrivateKeyFile);
    dv["keyOnToken"] = KeyStore::IsTokenKey(state.DV.PrivateKeyFile);

    // The link's own members are appended after the common ones and so follow them in the output.
    Json link = Proposal(linkPage, type);
    link["algorithm"] = linkPage.GetSelectedText(IDC_NEW_ALGORITHM);
    link["keySize"] = EscapeText(linkPage.GetSelectedText(IDC_KEY_SIZE));

    Json nextIs = Proposal(isPage, type);
    nextIs["privateKeyFile"] = EscapeText(state.IS.PrivateKeyFile);
    nextIs["keyOnToken"] = KeyStore::IsTokenKey(state.IS.PrivateKeyFile);

    // Each inner pair starts with a string, which makes the whole an object with five members.
    return {{"cvca", cvca}, {"dv", dv}, {"nextLink", link}, {"nextDv", Proposal(dvPage, type)}, {"is", nextIs}};
}
