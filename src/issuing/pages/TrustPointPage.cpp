/*
 * Edits the values of the next trust point and turns them into the sheet's current one. Activating
 * the page loads the fields from the sheet's CVCA record and then lays a kept draft over them;
 * applying saves only the draft. Generating and the two imports first read the controls, run a
 * procedure, put its result in the fields and call Commit, which builds the record from the
 * fields. So a field has to be up to date before Commit, and the controls are refreshed
 * afterwards.
 */
#include "issuing/pages/TrustPointPage.h"

#include <algorithm>

#include "codec/CVCert.h"
#include "text/DisplayLanguage.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/rules/CurrentHolders.h"
#include "issuing/frontend/DataExchange.h"
#include "issuing/rules/HierarchyCurve.h"
#include "issuing/rules/ImportChecks.h"
#include "issuing/rules/Issuer.h"
#include "issuing/rules/KeyOwnership.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/pages/RightsExchange.h"
#include "issuing/procedures/CertificateImport.h"
#include "issuing/procedures/GenerateCertificate.h"
#include "issuing/procedures/PrivateKeyImport.h"
#include "issuing/display/DisplayText.h"
#include "issuing/rules/TrustPointChange.h"
#include "keys/DomainParameters.h"

namespace {

constexpr int MaxMnemonicChars = 10;
constexpr std::uint32_t MinSerial = 1;
constexpr std::uint32_t MaxSerial = 99999;

// The terminal type list: each type with the name of its terminals.
struct TypeItem {
    TerminalType type;
    const char* text;
};

// The list shows the items in this order and a choice is found again by its translated text, so
// the translations must differ from each other; of two equal texts the first item would win.
const TypeItem TypeItems[] = {
    {TerminalType::InspectionSystem, "IS (Inspection System)"},
    {TerminalType::AuthenticationTerminal, "AT (Authentication Terminal)"},
    {TerminalType::SignatureTerminal, "ST (Signature Terminal)"},
};

std::string TypeText(TerminalType type)
{
    for (const TypeItem& item : TypeItems) {
        if (item.type == type)
            return Translate(item.text);
    }
    return {};
}

// The type of a list text; the shown type when the text names none.
TerminalType TypeOfText(const std::string& text, TerminalType shown)
{
    for (const TypeItem& item : TypeItems) {
        if (text == Translate(item.text))
            return item.type;
    }
    return shown;
}

// The key size text of an imported key on a curve outside the catalogue, "%s %d".
const char* const UnknownCurveText = "U. Kurve Länge:";

} // namespace

TrustPointPage::TrustPointPage(KestrumSheet& sheet) : CertificatePage(sheet, IDD_CVCA_PAGE, "CVCA") {}

void TrustPointPage::OnInitDialog()
{
    CertificatePage::OnInitDialog();
    FillAlgorithmLists(IDC_ALGORITHM);
    std::vector<std::string> types;
    for (const TypeItem& item : TypeItems)
        types.push_back(Translate(item.text));
    Controls().ResetList(IDC_TERMINAL_TYPE, types);
}

// The key path, holder reference and certificate file come from the record alone, as a draft does
// not hold them. The token for new keys is the reverse: here only the draft sets it.
void TrustPointPage::OnSetActive()
{
    const CvcaState& cvca = m_sheet.State.CVCA;
    m_algorithm = cvca.Algorithm;
    m_keySize = cvca.KeySize;
    m_effectiveDate = cvca.EffectiveDate;
    m_expiryDate = cvca.ExpiryDate;
    m_type = cvca.Type;
    m_typeName = TypeText(m_type);
    m_rights = cvca.Get(m_type);
    m_country = cvca.CountryCode;
    m_mnemonic = cvca.MnemonicKey;
    m_serial = cvca.SerialNumber;
    m_serialDigits = cvca.SerialDigits;
    m_privateKeyFile = cvca.PrivateKeyFile;
    m_holderReference = CvcaHolderReference(cvca);
    m_certificateFile = cvca.CertificateFile;
    if (m_sheet.State.CvcaDraft.Kept) {
        TakeDraft(m_sheet.State.CvcaDraft, EditedFields());
        // The draft holds the type but not its list text, which has to follow the type just taken.
        m_typeName = TypeText(m_type);
    }
    // Read after the draft, which may have changed the algorithm, and its sizes are listed before
    // UpdateData(false) so that the size text finds its entry.
    const SignatureAlgorithm algorithm = AlgorithmFromIndex(m_algorithm);
    ShowKeySizes(algorithm);
    m_keySizesShown = algorithm;
    // Before any trust point the stored default names no curve: the family's default is shown.
    if (!HasTrustPoint(cvca))
        m_keySize = OfferedKeySize(algorithm, m_keySize);
    UpdateData(false);
}

DraftFields TrustPointPage::EditedFields()
{
    return {m_algorithm, m_keySize, m_effectiveDate, m_expiryDate, m_type, m_rights,
            m_country,   m_mnemonic, m_serial,       m_serialDigits, m_keyToken};
}

bool TrustPointPage::OnApply()
{
    if (!UpdateData(true))
        return false;
    m_sheet.State.CvcaDraft = MakeDraft(EditedFields());
    return m_sheet.SaveSettings();
}

bool TrustPointPage::DoDataExchange(DataExchange& dx)
{
    // The trust point the other pages issue under, whatever the fields propose for a new one.
    const CvcaState& cvca = m_sheet.State.CVCA;
    // A local, so that whatever an exchange reads back from this display field is dropped.
    std::string currentTrustPoint = HasTrustPoint(cvca) ? CvcaHolderReference(cvca) : Translate("none yet");
    // The chain ends at the first field that fails, and the fields after it keep their former
    // values. The rights boxes are exchanged for m_type, not for the type text just read, since
    // the boxes on the page still belong to the type shown.
    return dx.ListIndex(IDC_ALGORITHM, m_algorithm.position)
        && dx.ListText(IDC_KEY_SIZE, m_keySize)
        && dx.ListText(IDC_COUNTRY, m_country)
        && dx.Text(IDC_MNEMONIC, m_mnemonic) && dx.MaxChars(IDC_MNEMONIC, m_mnemonic, MaxMnemonicChars, "mnemonic")
        && dx.Serial(IDC_SERIAL, m_serial, m_serialDigits) && dx.Range(IDC_SERIAL, m_serial, MinSerial, MaxSerial)
        && dx.Text(IDC_KEY_TOKEN, m_keyToken)
        && dx.Date(IDC_EFFECTIVE_DATE, m_effectiveDate)
        && dx.Date(IDC_EXPIRY_DATE, m_expiryDate)
        && dx.Text(IDC_PRIVATE_KEY_PATH, m_privateKeyFile)
        && dx.ListText(IDC_TERMINAL_TYPE, m_typeName)
        && ExchangeRights(dx, m_type, m_rights)
        && dx.Text(IDC_CURRENT_TRUST_POINT, currentTrustPoint);
}

void TrustPointPage::OnTerminalTypeChanged()
{
    // Reads the boxes while m_type is still the former type; switching first would read them as
    // the new type's rights.
    UpdateData(true);
    const TerminalType chosen = TypeOfText(m_typeName, m_type);
    // Choosing the shown type again keeps the ticks; only a real change replaces them with the new
    // type's full set.
    if (chosen != m_type) {
        m_type = chosen;
        m_rights = GrantableRights(chosen);
    }
    // Puts the shown type's text back when the text read named no type.
    m_typeName = TypeText(m_type);
    UpdateData(false);
}

void TrustPointPage::OnAlgorithmChanged()
{
    UpdateData(true);
    RefillKeySizes(AlgorithmFromIndex(m_algorithm), false);
    UpdateData(false);
}

bool TrustPointPage::OnGenerate()
{
    if (!UpdateData(true))
        return false;
    GenerateOrder order;
    order.kind = IssueKind::CVCA;
    order.country = m_country;
    order.mnemonic = m_mnemonic;
    order.serial = m_serial;
    order.serialDigits = m_serialDigits;
    order.validity = {m_effectiveDate, m_expiryDate};
    order.role = RoleCVCA;
    order.type = m_type;
    order.rights = m_rights;
    order.keyAlgorithm = AlgorithmFromIndex(m_algorithm);
    order.keySize = m_keySize;
    order.trustPointCertificateFile = m_sheet.State.CVCA.CertificateFile;
    order.withDomainParameters = true;
    order.newKeyToken = m_keyToken;
    order.pkcs11Module = m_sheet.State.Pkcs11Module;
    order.issued = m_sheet.GetRegister();
    order.replacementQuestion = TrustPointReplacementQuestion(m_sheet.State);
    const Outcome outcome = m_sheet.Issue([&](FileTransaction& transaction) {
        // Has to come before RunGenerate, which works on the same transaction and could otherwise
        // name the current files as outputs.
        ProtectCurrentFiles(transaction);
        return RunGenerate(GetPlatform(), m_sheet.Random(), transaction, order, [this](const Issued& issued) {
            m_privateKeyFile = issued.files.privateKey;
            m_holderReference = issued.HolderReference();
            m_certificateFile = issued.files.output;
            m_sheet.RecordIssued(issued, issued.files.privateKey);
            Commit();
        });
    });
    // A stopped run leaves the controls as they are; a declined or completed one shows the fields
    // again.
    if (outcome != Outcome::Stopped)
        UpdateData(false);
    return outcome == Outcome::Completed;
}

bool TrustPointPage::OnImportCertificate()
{
    if (!UpdateData(true))
        return false;
    const HolderFields fields{m_country, m_mnemonic, m_serial, m_serialDigits, m_rights, m_effectiveDate, m_expiryDate};
    // The sheet's record rather than the page's fields, which may hold edits for a new trust
    // point.
    const CvcaState& current = m_sheet.State.CVCA;
    const auto admit = [&current](CCVCert& certificate) {
        // The role comes first, so that a certificate of another role is refused without setting
        // up the issuer.
        if (Fault fault = RoleFault(certificate, {RoleCVCA}, "CVCA"))
            return fault;
        // The current trust point issues a link: its certificate is read once for the check
        // and the curve.
        Issuer trustPoint(current.CertificateFile, current.PrivateKeyFile, AlgorithmFromIndex(current.Algorithm));
        return TrustPointFault(certificate, trustPoint, EcHierarchyCurve(current, trustPoint));
    };
    return RunCertificateImport(GetPlatform(), IssueKind::CVCA, fields, admit,
                                [this](const CCVCert& certificate, const std::string& file) {
                                    TakeOverKey(certificate);
                                    // Set before Commit, which files the rights under this type.
                                    m_type = certificate.HolderAuth().GetTerminalType();
                                    m_typeName = TypeText(m_type);
                                    m_holderReference = certificate.GetCHR();
                                    m_certificateFile = file;
                                    // A key of another holder is not kept beside the certificate;
                                    // a key on a token is checked when it is used.
                                    if (!KeyStore::IsTokenKey(m_privateKeyFile) && KeyOwnershipFault(m_privateKeyFile, certificate))
                                        m_privateKeyFile.clear();
                                    m_sheet.RecordImport("certificate", certificate.GetCHR(), file);
                                    Commit();
                                    UpdateData(false);
                                });
}

void TrustPointPage::TakeOverKey(const CCVCert& certificate)
{
    const CCVPubKeyHolder& key = certificate.PublicKey();
    const SignatureAlgorithm algorithm = key.GetAlgorithm();
    if (const std::optional<AlgorithmIndex> index = IndexFromAlgorithm(algorithm)) {
        m_algorithm = *index;
        m_keySizesShown = algorithm;
    }
    if (IsEcdsaAlgorithm(algorithm)) {
        const CurveId curve = IdentifyCurve(key.GetDomainParameters());
        if (curve != 0) {
            m_keySize = CurveNameFromId(curve);
        } else {
            // A 256-bit key on such a curve reads "U. Kurve Länge: 256". The text is none of the
            // catalogue's names, so it is added to the list for the exchange to find it there.
            m_keySize = std::string(UnknownCurveText) + " " + std::to_string(key.GetKeyBits());
            Controls().AddListItem(IDC_KEY_SIZE, m_keySize);
        }
    } else if (IsRsaAlgorithm(algorithm)) {
        m_keySize = std::to_string(key.GetKeyBits());
    }
}

bool TrustPointPage::OnImportPrivateKey()
{
    if (!UpdateData(true))
        return false;
    const std::optional<std::string> path = RunPrivateKeyImport(GetPlatform(), IssueKind::CVCA, m_certificateFile, AlgorithmFromIndex(m_algorithm),
                                                                m_sheet.State.Pkcs11Module, {m_sheet.State.DV.CertificateFile});
    // Without a path the key in use and the record stay as they were.
    if (!path)
        return false;
    m_privateKeyFile = *path;
    m_sheet.RecordImport("private key", m_holderReference, *path);
    Commit();
    UpdateData(false);
    return true;
}

void TrustPointPage::RefillKeySizes(SignatureAlgorithm algorithm, bool force)
{
    const std::vector<std::string> sizes = KeySizesFor(algorithm);
    // Compares the lists, not the algorithms: two algorithms with the same sizes keep the list and
    // the chosen size. m_keySizesShown may then still name the former algorithm, which does no
    // harm as its list is equal.
    if (!force && sizes == KeySizesFor(m_keySizesShown))
        return;
    ShowKeySizes(algorithm);
    m_keySizesShown = algorithm;
    // A size the new list also offers stays chosen; one it lacks, such as a curve name after a
    // change to RSA, is replaced.
    if (std::find(sizes.begin(), sizes.end(), m_keySize) == sizes.end())
        m_keySize = OfferedKeySize(algorithm, m_keySize);
}

void TrustPointPage::ProtectCurrentFiles(FileTransaction& transaction)
{
    // Taken from the record, since the holder fields may already propose the new trust point.
    const CvcaState& cvca = m_sheet.State.CVCA;
    const std::string current = EscapeText(CvcaHolderReference(cvca));
    // A key on a token has no file that an output could overwrite.
    if (!cvca.PrivateKeyFile.empty() && !KeyStore::IsTokenKey(cvca.PrivateKeyFile))
        transaction.Protect(cvca.PrivateKeyFile,
                            TranslateFilled("the private key of the current trust point %1, which writing over it would destroy", {current}));
    if (!cvca.CertificateFile.empty())
        transaction.Protect(cvca.CertificateFile,
                            TranslateFilled("the certificate of the current trust point %1", {current}));
}

void TrustPointPage::Commit()
{
    // Starts from a new record instead of a copy of the sheet's, so a member added to CvcaState
    // must be set here too, or the next commit passes on its default.
    CvcaState cvca;
    cvca.Algorithm = m_algorithm;
    cvca.KeySize = m_keySize;
    cvca.EffectiveDate = m_effectiveDate;
    cvca.ExpiryDate = m_expiryDate;
    cvca.Type = m_type;
    cvca.Set(m_type, m_rights);
    cvca.CountryCode = m_country;
    cvca.MnemonicKey = m_mnemonic;
    cvca.SerialNumber = m_serial;
    cvca.SerialDigits = m_serialDigits;
    cvca.PrivateKeyFile = m_privateKeyFile;
    cvca.HolderReference = m_holderReference;
    cvca.CertificateFile = m_certificateFile;
    m_sheet.CommitTrustPoint(cvca);
}
