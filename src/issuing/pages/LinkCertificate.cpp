/*
 * Proposes, edits and issues the certificate by which the current trust point key vouches for its
 * successor. Activation copies the sheet's CVCA state into the page's members, lays a kept draft
 * over them and shows the result. Applying stores the edited members as that draft, while
 * generating turns them into an order that runs inside the sheet's Issue. On success the callback
 * records the rows, makes the new key the trust point and activates the page again, so the next
 * proposal starts from the certificate just issued.
 */
#include "issuing/pages/LinkCertificate.h"

#include <algorithm>
#include <cctype>

#include "codec/CVHolderAuth.h"
#include "text/DisplayLanguage.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/rules/CurrentHolders.h"
#include "issuing/frontend/DataExchange.h"
#include "issuing/display/DisplayDate.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/pages/RightsExchange.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/register/RegisterRecords.h"
#include "issuing/procedures/GenerateCertificate.h"

namespace {

// The four-iterator form of std::equal also compares lengths, so a prefix does not match. The
// casts matter because tolower is undefined for negative char values.
bool EqualIgnoringCase(const std::string& left, const std::string& right)
{
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

LinkCertificate::LinkCertificate(KestrumSheet& sheet) : CertificatePage(sheet, IDD_LINK_PAGE, "Link certificates") {}

void LinkCertificate::OnInitDialog()
{
    CertificatePage::OnInitDialog();
    FillAlgorithmLists(IDC_NEW_ALGORITHM);
}

void LinkCertificate::OnSetActive()
{
    const CvcaState& cvca = m_sheet.State.CVCA;
    m_cvcaAlgorithmName = AlgorithmNameFromIndex(cvca.Algorithm);
    m_cvcaKeySize = cvca.KeySize;
    m_cvcaEffective = FormatDisplayDateUtc(cvca.EffectiveDate);
    m_cvcaExpiry = FormatDisplayDateUtc(cvca.ExpiryDate);
    m_car = CvcaHolderReference(cvca);
    m_cvcaKeyName = KeyStore::KeyName(cvca.PrivateKeyFile);
    // Without a trust point the values formatted above describe nothing, so they are blanked and
    // the reference field carries the translated note instead.
    if (!HasTrustPoint(cvca)) {
        m_cvcaAlgorithmName.clear();
        m_cvcaKeySize.clear();
        m_cvcaEffective.clear();
        m_cvcaExpiry.clear();
        m_car = Translate(NoTrustPointNote);
    }
    m_type = cvca.Type;
    m_rights = cvca.Get(cvca.Type);
    m_country = cvca.CountryCode;
    m_mnemonic = cvca.MnemonicKey;
    // The link continues the trust point's numbering: serial 41 proposes 42, with the same digit
    // settings.
    m_serial = cvca.SerialNumber + 1;
    m_serialDigits = cvca.SerialDigits;
    m_newAlgorithm = cvca.Algorithm;
    m_newKeySize = cvca.KeySize;
    // The new validity begins before the old one ends, and its length counts from that new start.
    // With an expiry of 1000, an overlap of 10 and a validity of 300, it would run from 990 to
    // 1290.
    m_newEffectiveDate = cvca.ExpiryDate - LinkOverlap;
    m_newExpiryDate = m_newEffectiveDate + LinkValidity;
    // The draft is applied after the proposals so that it overrides them, and before the size list
    // is filled, which depends on the algorithm the draft may change.
    if (m_sheet.State.LinkDraft.Kept) {
        TakeDraft(m_sheet.State.LinkDraft, EditedFields());
        m_domainParametersAlways = m_sheet.State.LinkDraft.DomainParametersAlways;
    }
    // Forced, since the size to show comes from m_newKeySize through the UpdateData below, not
    // from what the list held before.
    RefillKeySizes(AlgorithmFromIndex(m_newAlgorithm), true);
    if (!HasTrustPoint(cvca))
        m_newKeySize = OfferedKeySize(AlgorithmFromIndex(m_newAlgorithm), m_newKeySize);
    UpdateData(false);
}

DraftFields LinkCertificate::EditedFields()
{
    return {m_newAlgorithm, m_newKeySize, m_newEffectiveDate, m_newExpiryDate, m_type, m_rights,
            m_country,      m_mnemonic,   m_serial,           m_serialDigits,  m_keyToken};
}

bool LinkCertificate::OnApply()
{
    if (!UpdateData(true))
        return false;
    // The assignment replaces the whole draft, and EditedFields does not include the domain
    // parameters choice, so that flag has to be set afterwards.
    m_sheet.State.LinkDraft = MakeDraft(EditedFields());
    m_sheet.State.LinkDraft.DomainParametersAlways = m_domainParametersAlways;
    return m_sheet.SaveSettings();
}

bool LinkCertificate::DoDataExchange(DataExchange& dx)
{
    // The chain stops at the first exchange that returns false; controls after it are not
    // exchanged.
    return dx.Text(IDC_ISSUER_ALGORITHM, m_cvcaAlgorithmName)
        && dx.Text(IDC_ISSUER_KEY_SIZE, m_cvcaKeySize)
        && dx.Text(IDC_ISSUER_EFFECTIVE, m_cvcaEffective)
        && dx.Text(IDC_ISSUER_EXPIRY, m_cvcaExpiry)
        && dx.Text(IDC_CAR, m_car)
        && dx.Text(IDC_ISSUER_KEY_FILE, m_cvcaKeyName)
        && dx.ListIndex(IDC_NEW_ALGORITHM, m_newAlgorithm.position)
        && dx.ListText(IDC_KEY_SIZE, m_newKeySize)
        && dx.ListText(IDC_COUNTRY, m_country)
        && dx.Text(IDC_MNEMONIC, m_mnemonic)
        && dx.Serial(IDC_SERIAL, m_serial, m_serialDigits)
        && dx.Text(IDC_KEY_TOKEN, m_keyToken)
        && dx.Date(IDC_EFFECTIVE_DATE, m_newEffectiveDate)
        && dx.Date(IDC_EXPIRY_DATE, m_newExpiryDate)
        && ExchangeRights(dx, m_type, m_rights)
        && dx.Check(IDC_LINK_DOMAIN_PARAMETERS, m_domainParametersAlways);
}

void LinkCertificate::OnAlgorithmChanged()
{
    DataExchange& dx = Controls();
    // Reads just this one control into its member; a full UpdateData would also take in the other
    // fields, which may be half edited.
    dx.SetSaving(true);
    dx.ListIndex(IDC_NEW_ALGORITHM, m_newAlgorithm.position);
    RefillKeySizes(AlgorithmFromIndex(m_newAlgorithm), false);
}

bool LinkCertificate::OnGenerate()
{
    if (!UpdateData(true))
        return false;
    const CvcaState& cvca = m_sheet.State.CVCA;
    GenerateOrder order;
    order.kind = IssueKind::Link;
    order.country = m_country;
    order.mnemonic = m_mnemonic;
    order.serial = m_serial;
    order.serialDigits = m_serialDigits;
    order.validity = {m_newEffectiveDate, m_newExpiryDate};
    order.role = RoleCVCA;
    order.type = m_type;
    order.rights = m_rights;
    order.keyAlgorithm = AlgorithmFromIndex(m_newAlgorithm);
    order.keySize = m_newKeySize;
    order.trustPointCertificateFile = cvca.CertificateFile;
    // A key on the trust point's own curve is known to the card already; peers that
    // follow the link need the parameters all the same.
    const bool sameKeyType = m_newAlgorithm == cvca.Algorithm && EqualIgnoringCase(cvca.KeySize, m_newKeySize);
    // With the box unchecked, going from size 224 to 256 under the same algorithm makes
    // sameKeyType false, so the parameters are included; staying at 224 leaves them out.
    order.withDomainParameters = m_domainParametersAlways || !sameKeyType;
    order.car = m_car;
    order.issuerValidity = {cvca.EffectiveDate, cvca.ExpiryDate};
    order.issuerAlgorithm = AlgorithmFromIndex(cvca.Algorithm);
    order.issuerPrivateKeyFile = cvca.PrivateKeyFile;
    order.issuerCertificateFile = cvca.CertificateFile;
    order.newKeyToken = m_keyToken;
    order.pkcs11Module = m_sheet.State.Pkcs11Module;
    order.issued = m_sheet.GetRegister();
    // The order inside the callback matters. The event row needs m_car while it still names the
    // old trust point, and Commit needs the members as they were issued; OnSetActive overwrites
    // both with the next proposal.
    const Outcome outcome = m_sheet.Issue([&](FileTransaction& transaction) {
        return RunGenerate(GetPlatform(), m_sheet.Random(), transaction, order, [this](const Issued& issued) {
            m_sheet.RecordIssued(issued, issued.files.privateKey);
            const std::string& next = issued.HolderReference();
            m_sheet.Record([&](Register& entries) {
                entries.AddEvent(StampNow(), "link rollover", next, "the trust point " + m_car + " is followed by " + next);
            });
            Commit(issued);
            OnSetActive();
        });
    });
    if (outcome == Outcome::Failed)
        UpdateData(false);
    return outcome == Outcome::Completed;
}

void LinkCertificate::RefillKeySizes(SignatureAlgorithm algorithm, bool force)
{
    // Size lists are compared, not algorithms: two algorithms offering the same sizes leave the
    // control and its selection untouched.
    const std::vector<std::string> sizes = KeySizesFor(algorithm);
    if (!force && sizes == KeySizesFor(m_keySizesShown))
        return;
    DataExchange& dx = Controls();
    std::string chosen;
    dx.SetSaving(true);
    // The selection is read before ShowKeySizes refills the list.
    dx.ListText(IDC_KEY_SIZE, chosen);
    ShowKeySizes(algorithm);
    m_keySizesShown = algorithm;
    // A chosen size that can sign with the new algorithm stays chosen.
    if (!force && std::find(sizes.begin(), sizes.end(), chosen) != sizes.end()) {
        // Switches the exchange from reading to writing, so the next call puts the choice back
        // into the list.
        dx.SetSaving(false);
        dx.ListText(IDC_KEY_SIZE, chosen);
    }
}

// Builds the state from scratch, so nothing of the old trust point carries over except through the
// page's members. Only the rights of m_type are set; those of other types keep their defaults.
void LinkCertificate::Commit(const Issued& issued)
{
    CvcaState cvca;
    cvca.Algorithm = m_newAlgorithm;
    cvca.KeySize = m_newKeySize;
    cvca.EffectiveDate = m_newEffectiveDate;
    cvca.ExpiryDate = m_newExpiryDate;
    cvca.Type = m_type;
    cvca.Set(m_type, m_rights);
    cvca.CountryCode = m_country;
    cvca.MnemonicKey = m_mnemonic;
    cvca.SerialNumber = m_serial;
    cvca.SerialDigits = m_serialDigits;
    cvca.PrivateKeyFile = issued.files.privateKey;
    cvca.CertificateFile = issued.files.output;
    cvca.HolderReference = issued.HolderReference();
    m_sheet.CommitTrustPoint(cvca);
}
