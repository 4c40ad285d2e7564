#include "cli/StatePrinter.h"

#include <array>

#include "issuing/CertificatePage.h"
#include "issuing/ControlIds.h"
#include "issuing/ControlValues.h"
#include "issuing/CurrentHolders.h"
#include "issuing/DisplayText.h"
#include "issuing/KestrumSheet.h"
#include "issuing/KeyStore.h"

namespace {

using Json = nlohmann::ordered_json;

Json Rights(const ControlValues& page)
{
    return {{"dg3", page.GetCheck(IDC_ACCESS_DG3)}, {"dg4", page.GetCheck(IDC_ACCESS_DG4)}};
}

// Country, mnemonic, serial and dates of a page's holder fields.
Json Proposal(const ControlValues& page)
{
    Json proposal;
    const std::string country = page.GetSelectedText(IDC_COUNTRY);
    const std::string mnemonic = page.GetText(IDC_MNEMONIC);
    const std::string serial = page.GetText(IDC_SERIAL);
    proposal["holderReference"] = EscapeText(country + mnemonic + serial);
    proposal["country"] = EscapeText(country);
    proposal["mnemonic"] = EscapeText(mnemonic);
    proposal["serial"] = serial;
    proposal["effective"] = FormatDateTime(page.GetDate(IDC_EFFECTIVE_DATE));
    proposal["expiry"] = FormatDateTime(page.GetDate(IDC_EXPIRY_DATE));
    proposal["rights"] = Rights(page);
    return proposal;
}

} // namespace

Json StatePrinter::Describe(KestrumSheet& sheet)
{
    std::array<ControlValues, KestrumSheet::PageCount> controls;
    sheet.Open({controls[0], controls[1], controls[2], controls[3]});
    for (int index = 1; index < KestrumSheet::PageCount; ++index)
        sheet.Page(index).OnSetActive();
    const ControlValues& cvcaPage = controls[0];
    const ControlValues& linkPage = controls[1];
    const ControlValues& dvPage = controls[2];
    const ControlValues& isPage = controls[3];
    const IssuingState& state = sheet.State;

    Json cvca;
    // From the state: the pages say in words that no trust point or DV exists yet.
    cvca["holderReference"] = EscapeText(CvcaHolderReference(state.CVCA));
    cvca["algorithm"] = cvcaPage.GetSelectedText(IDC_ALGORITHM);
    cvca["keySize"] = EscapeText(state.CVCA.KeySize);
    cvca["effective"] = FormatDateTime(cvcaPage.GetDate(IDC_EFFECTIVE_DATE));
    cvca["expiry"] = FormatDateTime(cvcaPage.GetDate(IDC_EXPIRY_DATE));
    cvca["rights"] = Rights(cvcaPage);
    cvca["privateKeyFile"] = EscapeText(cvcaPage.GetText(IDC_PRIVATE_KEY_PATH));
    cvca["keyOnToken"] = KeyStore::IsTokenKey(state.CVCA.PrivateKeyFile);

    Json dv;
    dv["holderReference"] = EscapeText(DvHolderReference(state.DV));
    dv["effective"] = FormatDateTime(state.DV.EffectiveDate);
    dv["expiry"] = FormatDateTime(state.DV.ExpiryDate);
    dv["rights"] = Rights(dvPage);
    dv["privateKeyFile"] = EscapeText(state.DV.PrivateKeyFile);
    dv["keyOnToken"] = KeyStore::IsTokenKey(state.DV.PrivateKeyFile);

    Json link = Proposal(linkPage);
    link["algorithm"] = linkPage.GetSelectedText(IDC_NEW_ALGORITHM);
    link["keySize"] = EscapeText(linkPage.GetSelectedText(IDC_KEY_SIZE));

    Json nextIs = Proposal(isPage);
    nextIs["privateKeyFile"] = EscapeText(state.IS.PrivateKeyFile);
    nextIs["keyOnToken"] = KeyStore::IsTokenKey(state.IS.PrivateKeyFile);

    return {{"cvca", cvca}, {"dv", dv}, {"nextLink", link}, {"nextDv", Proposal(dvPage)}, {"is", nextIs}};
}
