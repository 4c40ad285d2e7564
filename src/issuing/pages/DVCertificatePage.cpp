/*
 * Issues and imports DV certificates under the current trust point. The fields come from the
 * NextDV record on activation and go back to it on leave; CommitDV, the body of Conclude, turns
 * them into the current DV record, moves them on to the next proposal and saves. Inside an open
 * operation that save is only staged, so the settings are written with the certificate or not at
 * all. The small overrides supply the issuer, the role and the previous key from the sheet's
 * state.
 */
#include "issuing/pages/DVCertificatePage.h"

#include "codec/CVCert.h"
#include "codec/CVHolderAuth.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/rules/CurrentHolders.h"
#include "issuing/frontend/DataExchange.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/procedures/PrivateKeyImport.h"

namespace {

constexpr int ForeignDV = 1;

} // namespace

DVCertificatePage::DVCertificatePage(KestrumSheet& sheet)
    : RequestIssuingPage(sheet, IDD_DV_PAGE, "DV Certificates", IssueKind::DV, "Open previous DV certificate")
{
    // The key of the current DV, as the settings hold it: a commit after a restart (an
    // imported certificate, one issued from a request) must not drop the DV's private key.
    m_holderKeyFile = sheet.State.DV.PrivateKeyFile;
    m_holderCertificateFile = sheet.State.DV.CertificateFile;
}

void DVCertificatePage::OnSetActive()
{
    const IssuingState& state = m_sheet.State;
    const CvcaState& cvca = state.CVCA;
    ShowIssuer({cvca.EffectiveDate, cvca.ExpiryDate}, CvcaHolderReference(cvca), cvca.PrivateKeyFile,
               HasTrustPoint(cvca) ? nullptr : NoTrustPointNote);
    // The rights come from the current DV's record, not from NextDV; an edited set is stored when
    // CommitDV runs.
    m_rights = state.DV.Get(m_type);
    m_country = state.NextDV.CountryCode;
    m_mnemonic = state.NextDV.MnemonicKey;
    m_serial = state.NextDV.SerialNumber;
    m_serialDigits = state.NextDV.SerialDigits;
    m_effectiveDate = state.NextDV.EffectiveDate;
    m_expiryDate = state.NextDV.ExpiryDate;
    // Before any proposal the next DV starts with the trust point.
    if (m_effectiveDate == 0 && m_expiryDate == 0) {
        m_effectiveDate = cvca.EffectiveDate;
        m_expiryDate = cvca.EffectiveDate + NextDvValidity;
    }
    UpdateData(false);
}

bool DVCertificatePage::OnKillActive()
{
    // A refused control may leave the fields partly read, so NextDV is touched only after the
    // whole exchange succeeded.
    if (!UpdateData(true))
        return false;
    NextDvState& next = m_sheet.State.NextDV;
    next.EffectiveDate = m_effectiveDate;
    next.ExpiryDate = m_expiryDate;
    next.SerialNumber = m_serial;
    next.SerialDigits = m_serialDigits;
    next.CountryCode = m_country;
    next.MnemonicKey = m_mnemonic;
    m_sheet.SaveSettings();
    return true;
}

bool DVCertificatePage::DoDataExchange(DataExchange& dx)
{
    return RequestIssuingPage::DoDataExchange(dx)
        && dx.Radio(IDC_DOMESTIC_DV, m_dvKind);
}

bool DVCertificatePage::OnImportPrivateKey()
{
    const std::optional<std::string> path = RunPrivateKeyImport(GetPlatform(), IssueKind::DV, m_sheet.State.DV.CertificateFile,
                                                                TrustPointAlgorithm(), m_sheet.State.Pkcs11Module,
                                                                {m_sheet.State.CVCA.CertificateFile});
    if (!path)
        return false;
    // The key belongs to the current DV: it is recorded as that DV's key, and the DV's
    // validity and the proposal for the next DV stay as they are.
    m_holderKeyFile = *path;
    // Field and record are set together: CommitDV copies the field into the record and would
    // otherwise bring back the former path.
    m_sheet.State.DV.PrivateKeyFile = m_holderKeyFile;
    // Recorded before SaveSettings, which finds the register changed and commits the row and the
    // new key path together.
    m_sheet.RecordImport("private key", DvHolderReference(m_sheet.State.DV), *path);
    m_sheet.SaveSettings();
    UpdateData(false);
    return true;
}

void DVCertificatePage::CommitDV()
{
    IssuingState& state = m_sheet.State;
    // The current DV must be recorded before the fields move on below, or it would get the serial
    // and dates of the next one.
    state.DV.PrivateKeyFile = m_holderKeyFile;
    state.DV.EffectiveDate = m_effectiveDate;
    state.DV.ExpiryDate = m_expiryDate;
    state.DV.Set(m_type, m_rights);
    state.DV.CountryCode = m_country;
    state.DV.MnemonicKey = m_mnemonic;
    state.DV.SerialNumber = m_serial;
    state.DV.SerialDigits = m_serialDigits;
    state.DV.HolderReference = m_holderReference;
    state.DV.CertificateFile = m_holderCertificateFile;
    // The terminal page proposes the new DV's rights.
    state.IS.Set(m_type, GrantableRights(m_type) & m_rights);
    // The terminal proposal starts at the same date as the new DV and replaces the dates the
    // terminal page had kept.
    state.IS.EffectiveDate = m_effectiveDate;
    state.IS.ExpiryDate = m_effectiveDate + IsValidity;

    ++m_serial;
    // The next DV starts before this one ends: with an expiry of 1000, an overlap of 100 and a
    // validity of 500 it runs from 900 to 1400. The old expiry is read here, so it may be
    // overwritten only afterwards.
    m_effectiveDate = m_expiryDate - NextDvOverlap;
    m_expiryDate = m_effectiveDate + NextDvValidity;
    state.NextDV.EffectiveDate = m_effectiveDate;
    state.NextDV.ExpiryDate = m_expiryDate;
    state.NextDV.SerialNumber = m_serial;
    state.NextDV.SerialDigits = m_serialDigits;
    m_sheet.SaveSettings();
}

Validity DVCertificatePage::IssuerValidity() const
{
    return {m_sheet.State.CVCA.EffectiveDate, m_sheet.State.CVCA.ExpiryDate};
}

const std::string& DVCertificatePage::IssuerPrivateKeyFile() const
{
    return m_sheet.State.CVCA.PrivateKeyFile;
}

const std::string& DVCertificatePage::IssuerCertificateFile() const
{
    return m_sheet.State.CVCA.CertificateFile;
}

std::string DVCertificatePage::IssuerHolderReference() const
{
    return CvcaHolderReference(m_sheet.State.CVCA);
}

std::uint8_t DVCertificatePage::HolderRole() const
{
    // m_dvKind is the index of the chosen radio button; a value other than 1 counts as domestic.
    return m_dvKind == ForeignDV ? RoleForeignDV : RoleDomesticDV;
}

// Unlike IssuerHolderReference, this is empty while there is no trust point, rather than a
// reference drawn from an unset record.
std::string DVCertificatePage::ExpectedIssuerReference() const
{
    return HasTrustPoint(m_sheet.State.CVCA) ? CvcaHolderReference(m_sheet.State.CVCA) : std::string();
}

std::string DVCertificatePage::PreviousPrivateKeyFile() const
{
    // During an operation the record still describes the DV before the new one, because CommitDV
    // runs at its end.
    return m_sheet.State.DV.PrivateKeyFile;
}

std::string DVCertificatePage::PreviousHolderReference() const
{
    return DvHolderReference(m_sheet.State.DV);
}

void DVCertificatePage::Conclude()
{
    CommitDV();
}

void DVCertificatePage::TakeOverImported(const CCVCert& certificate)
{
    const std::optional<AlgorithmIndex> index = IndexFromAlgorithm(certificate.PublicKey().GetAlgorithm());
    // An algorithm without an index leaves the trust point's setting as it was.
    if (!index)
        return;
    // Record and field change together so that the open page agrees with the state. Nothing is
    // saved here; the next SaveSettings, such as the one in CommitDV, takes it along.
    m_sheet.State.CVCA.Algorithm = *index;
    m_trustPointAlgorithm = AlgorithmNameFromIndex(*index);
}
