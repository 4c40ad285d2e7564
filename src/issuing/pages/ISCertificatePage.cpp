/*
 * Issues terminal certificates under the current DV. The fields are loaded from the sheet's IS
 * record on activation and returned to it by KeepValues, which both leaving the page and Conclude
 * use; that one record holds the next proposal, where the DV page has separate records for the
 * current and the next DV. Outside an inspection system hierarchy the page also exchanges the
 * extension fields, which Extensions hands on.
 */
#include "issuing/pages/ISCertificatePage.h"

#include "codec/CVHolderAuth.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/rules/CurrentHolders.h"
#include "issuing/frontend/DataExchange.h"
#include "issuing/rules/HolderReference.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/procedures/PrivateKeyImport.h"
#include "issuing/register/RegisterRecords.h"

// The vector of sector key files gets its two elements here because DoDataExchange indexes 0 and 1
// without looking at the size.
ISCertificatePage::ISCertificatePage(KestrumSheet& sheet)
    : RequestIssuingPage(sheet, IDD_IS_PAGE, "IS Certificates", IssueKind::IS, "Open previous IS certificate"),
      m_wording(sheet.GetPlatform(), sheet.State.CVCA.Type)
{
    // The two boxes of the sector public keys.
    m_extensions.sectorKeyFiles.resize(2);
}

void ISCertificatePage::OnSetActive()
{
    const IssuingState& state = m_sheet.State;
    const DvState& dv = state.DV;
    ShowIssuer({dv.EffectiveDate, dv.ExpiryDate}, DvHolderReference(dv), dv.PrivateKeyFile,
               HasDv(dv) ? nullptr : NoDvNote);
    m_rights = state.IS.Get(m_type);
    m_country = state.IS.CountryCode;
    m_mnemonic = state.IS.MnemonicKey;
    m_serial = state.IS.SerialNumber;
    m_serialDigits = state.IS.SerialDigits;
    m_effectiveDate = state.IS.EffectiveDate;
    m_expiryDate = state.IS.ExpiryDate;
    // Before any proposal the IS starts with the trust point.
    if (m_effectiveDate == 0 && m_expiryDate == 0) {
        m_effectiveDate = state.CVCA.EffectiveDate;
        m_expiryDate = state.CVCA.EffectiveDate + IsValidity;
    }
    // Read again at each activation, where the DV page takes its key path once in its constructor;
    // an imported path lasts beyond this page only through KeepValues.
    m_holderKeyFile = state.IS.PrivateKeyFile;
    UpdateData(false);
}

bool ISCertificatePage::OnKillActive()
{
    if (!UpdateData(true))
        return false;
    KeepValues();
    return true;
}

// Copies the fields into the IS record and saves. With an operation open the save is staged in its
// transaction; otherwise it is committed by itself.
void ISCertificatePage::KeepValues()
{
    IsState& is = m_sheet.State.IS;
    is.EffectiveDate = m_effectiveDate;
    is.ExpiryDate = m_expiryDate;
    is.Set(m_type, m_rights);
    is.CountryCode = m_country;
    is.MnemonicKey = m_mnemonic;
    is.SerialNumber = m_serial;
    is.SerialDigits = m_serialDigits;
    is.PrivateKeyFile = m_holderKeyFile;
    m_sheet.SaveSettings();
}

bool ISCertificatePage::DoDataExchange(DataExchange& dx)
{
    if (!RequestIssuingPage::DoDataExchange(dx))
        return false;
    // The extension controls are skipped in both directions for this type, so m_extensions keeps
    // whatever it held; Extensions tests the type again for that reason.
    if (m_type == TerminalType::InspectionSystem)
        return true;
    // The chain stops at the first field that is refused, and the fields after it keep their
    // earlier values.
    return dx.Text(IDC_DESC_TERMS, m_extensions.termsFile)
        && dx.Text(IDC_DESC_ISSUER_NAME, m_extensions.issuerName)
        && dx.Text(IDC_DESC_ISSUER_URL, m_extensions.issuerUrl)
        && dx.Text(IDC_DESC_SUBJECT_NAME, m_extensions.subjectName)
        && dx.Text(IDC_DESC_SUBJECT_URL, m_extensions.subjectUrl)
        && dx.Text(IDC_SECTOR_KEY1, m_extensions.sectorKeyFiles[0])
        && dx.Text(IDC_SECTOR_KEY2, m_extensions.sectorKeyFiles[1]);
}

bool ISCertificatePage::OnImportPrivateKey()
{
    // Both certificates above the terminal are passed, the trust point's and the DV's, where the
    // DV page passes the trust point's alone.
    const std::optional<std::string> path = RunPrivateKeyImport(GetPlatform(), IssueKind::IS, m_holderCertificateFile, TrustPointAlgorithm(),
                                                                m_sheet.State.Pkcs11Module,
                                                                {m_sheet.State.CVCA.CertificateFile, m_sheet.State.DV.CertificateFile});
    if (!path)
        return false;
    m_holderKeyFile = *path;
    // The register row is written now, while the key path itself stays in the page's field until
    // KeepValues puts it in the settings.
    m_sheet.RecordNow([&](Register& entries) {
        entries.AddImport(ImportedRow("private key", m_holderReference, *path, StampNow()));
    });
    UpdateData(false);
    return true;
}

void ISCertificatePage::AdvanceIS()
{
    ++m_serial;
    // With an expiry of 1000, an overlap of 50 and a validity of 300 the next certificate runs
    // from 950 to 1250. The start is derived from the old expiry and so has to be set first.
    m_effectiveDate = m_expiryDate - NextIsOverlap;
    m_expiryDate = m_effectiveDate + NextIsValidity;
}

Validity ISCertificatePage::IssuerValidity() const
{
    return {m_sheet.State.DV.EffectiveDate, m_sheet.State.DV.ExpiryDate};
}

const std::string& ISCertificatePage::IssuerPrivateKeyFile() const
{
    return m_sheet.State.DV.PrivateKeyFile;
}

const std::string& ISCertificatePage::IssuerCertificateFile() const
{
    return m_sheet.State.DV.CertificateFile;
}

std::string ISCertificatePage::IssuerHolderReference() const
{
    return DvHolderReference(m_sheet.State.DV);
}

std::uint8_t ISCertificatePage::HolderRole() const
{
    return RoleInspectionSystem;
}

std::string ISCertificatePage::ExpectedIssuerReference() const
{
    // Empty while there is no current DV, so that no reference is made up from an unset record.
    return HasDv(m_sheet.State.DV) ? DvHolderReference(m_sheet.State.DV) : std::string();
}

std::string ISCertificatePage::PreviousPrivateKeyFile() const
{
    return m_holderKeyFile;
}

std::string ISCertificatePage::PreviousHolderReference() const
{
    // AdvanceIS has already moved the serial past the last certificate: a page that proposes
    // serial 8 follows the certificate with serial 7.
    return ComposeHolderReference(m_country, m_mnemonic, m_serial - 1, m_serialDigits);
}

// The next serial is kept together with the certificate it follows: a cancel or a crash
// afterwards must not propose the same holder reference again.
void ISCertificatePage::Conclude()
{
    // Advancing first makes KeepValues store the next serial and dates instead of those just used.
    AdvanceIS();
    KeepValues();
}

TerminalExtensionsOrder ISCertificatePage::Extensions() const
{
    // The type alone decides: for an inspection system an empty order is returned even if
    // extension fields are filled.
    if (m_type == TerminalType::InspectionSystem)
        return {};
    return m_extensions;
}
