/*
 * Issues certificates and requests for one kind of holder and imports certificates, with the
 * page's fields as input and result. The issuing handlers pull the controls into the members,
 * build an order from them and the sheet's state, and run a procedure inside m_sheet.Issue.
 * Callbacks put the new holder reference and files into the members and record them with the
 * sheet; Finish then shows the fields and turns the outcome into a bool. Import goes without Issue
 * and Finish: it hands a check and a take-over step to the import procedures.
 */
#include "issuing/pages/RequestIssuingPage.h"

#include <algorithm>

#include "codec/CVCert.h"
#include "text/DisplayLanguage.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/rules/CurrentHolders.h"
#include "issuing/frontend/DataExchange.h"
#include "issuing/display/DisplayDate.h"
#include "issuing/display/DisplayText.h"
#include "issuing/rules/HierarchyCurve.h"
#include "issuing/rules/ImportChecks.h"
#include "issuing/rules/Issuer.h"
#include "issuing/rules/HolderReference.h"
#include "issuing/procedures/CertificateFromRequest.h"
#include "issuing/procedures/CertificateImport.h"
#include "issuing/procedures/GenerateCertificate.h"
#include "issuing/procedures/GenerateRequest.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/rules/KeyOwnership.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/register/RegisterQuery.h"
#include "issuing/register/RegisterRecords.h"
#include "issuing/pages/RightsExchange.h"
#include "issuing/rules/RightsRule.h"
#include "issuing/rules/TrustPointChange.h"

RequestIssuingPage::RequestIssuingPage(KestrumSheet& sheet, int dialogId, std::string caption, IssueKind kind,
                                       std::string previousCertificateTitle)
    : CertificatePage(sheet, dialogId, std::move(caption)),
      m_kind(kind),
      m_previousCertificateTitle(std::move(previousCertificateTitle))
{
}

// Both the new key and the issuer's signature use the trust point's algorithm. The order is filled
// completely before Issue starts, because the callback changes members of the same page.
bool RequestIssuingPage::OnGenerateCertificate()
{
    if (!UpdateData(true))
        return false;
    const CvcaState& cvca = m_sheet.State.CVCA;
    GenerateOrder order;
    order.kind = m_kind;
    order.country = m_country;
    order.mnemonic = m_mnemonic;
    order.serial = m_serial;
    order.serialDigits = m_serialDigits;
    order.validity = {m_effectiveDate, m_expiryDate};
    order.role = HolderRole();
    order.type = m_type;
    order.rights = m_rights;
    order.keyAlgorithm = TrustPointAlgorithm();
    order.keySize = cvca.KeySize;
    order.trustPointCertificateFile = cvca.CertificateFile;
    order.withDomainParameters = false;
    order.car = m_car;
    order.issuerValidity = IssuerValidity();
    order.issuerAlgorithm = TrustPointAlgorithm();
    order.issuerPrivateKeyFile = IssuerPrivateKeyFile();
    order.issuerCertificateFile = IssuerCertificateFile();
    order.newKeyToken = m_keyToken;
    order.pkcs11Module = m_sheet.State.Pkcs11Module;
    order.extensions = Extensions();
    order.issued = m_sheet.GetRegister();
    return Finish(m_sheet.Issue([&](FileTransaction& transaction) {
        return RunGenerate(GetPlatform(), m_sheet.Random(), transaction, order, [this](const Issued& issued) {
            // The holder members change here, in the callback that receives the issued result, so
            // a run that stops before it leaves them as they were.
            m_holderKeyFile = issued.files.privateKey;
            m_holderReference = issued.HolderReference();
            m_holderCertificateFile = issued.files.output;
            m_sheet.RecordIssued(issued, issued.files.privateKey);
            Conclude();
        });
    }));
}

bool RequestIssuingPage::OnGenerateRequest()
{
    if (!UpdateData(true))
        return false;
    RequestOrder order;
    order.kind = m_kind;
    order.country = m_country;
    order.mnemonic = m_mnemonic;
    order.serial = m_serial;
    order.serialDigits = m_serialDigits;
    order.keyAlgorithm = TrustPointAlgorithm();
    order.keySize = m_sheet.State.CVCA.KeySize;
    order.trustPointCertificateFile = m_sheet.State.CVCA.CertificateFile;
    order.fullForm = m_requestFullForm;
    // Not m_car: without an issuer that member holds the note ShowIssuer put there, not a
    // reference.
    order.car = ExpectedIssuerReference();
    order.previousPrivateKeyFile = PreviousPrivateKeyFile();
    order.previousHolderReference = PreviousHolderReference();
    order.newKeyToken = m_keyToken;
    order.pkcs11Module = m_sheet.State.Pkcs11Module;
    return Finish(m_sheet.Issue([&](FileTransaction& transaction) {
        return RunRequest(GetPlatform(), m_sheet.Random(), transaction, order, [this](const Issued& issued) {
            m_holderKeyFile = issued.files.privateKey;
            m_holderReference = issued.HolderReference();
            // The key is new and has no certificate yet; the former path would pair it with a
            // certificate for another key.
            m_holderCertificateFile.clear();
            RecordRequestWritten(issued);
            Conclude();
        });
    }));
}

bool RequestIssuingPage::OnCertificateFromRequest()
{
    if (!UpdateData(true))
        return false;
    const SignatureAlgorithm trustPointAlgorithm = TrustPointAlgorithm();
    // An index that names no algorithm would sign nothing: refused before any dialog.
    if (trustPointAlgorithm == SignatureAlgorithm::None) {
        GetPlatform().ShowStringError(GenerateFailureMessage(m_kind));
        return false;
    }
    FromRequestOrder order;
    order.kind = m_kind;
    order.previousCertificateTitle = m_previousCertificateTitle;
    order.trustPointAlgorithm = trustPointAlgorithm;
    order.trustPointKeySize = m_trustPointKeySize;
    order.trustPointCertificateFile = m_sheet.State.CVCA.CertificateFile;
    order.car = m_car;
    order.role = HolderRole();
    order.type = m_type;
    order.rights = m_rights;
    order.validity = {m_effectiveDate, m_expiryDate};
    order.issuerAlgorithm = trustPointAlgorithm;
    order.issuerPrivateKeyFile = IssuerPrivateKeyFile();
    order.issuerCertificateFile = IssuerCertificateFile();
    // The CVCA's reference goes in for either kind; for an IS the DV's is added, giving two.
    order.issuerHolderReferences = {CvcaHolderReference(m_sheet.State.CVCA)};
    if (m_kind == IssueKind::IS)
        order.issuerHolderReferences.push_back(DvHolderReference(m_sheet.State.DV));
    order.pkcs11Module = m_sheet.State.Pkcs11Module;
    order.extensions = Extensions();
    order.issued = m_sheet.GetRegister();
    order.provenKeys = m_sheet.GroupProvenKeys();
    return Finish(m_sheet.Issue([&](FileTransaction& transaction) {
        return RunCertificateFromRequest(
            GetPlatform(), transaction, order,
            [this](const ReceivedRequest& request) {
                // Only an accepted request waits for its certificate; a refusal stands at once.
                const auto add = [&request](Register& entries) { entries.AddRequest(request); };
                if (request.decision == std::string(RequestDecision::Accepted))
                    m_sheet.Record(add);
                else
                    m_sheet.RecordNow(add);
            },
            [this](const CCVCert& certificate, const Issued& issued) {
                // The request names the holder, not the page, so country, mnemonic and serial are
                // replaced by those issued; Finish brings them to the controls.
                SplitHolderReference(issued.HolderReference(), m_country, m_mnemonic, m_serial, m_serialDigits);
                m_holderReference = issued.HolderReference();
                m_holderCertificateFile = issued.files.output;
                // A key of another holder is not kept beside the certificate: only our own
                // request's key stays.
                if (!KeyStore::IsTokenKey(m_holderKeyFile) && KeyOwnershipFault(m_holderKeyFile, certificate))
                    m_holderKeyFile.clear();
                m_sheet.RecordIssued(issued, "");
                Conclude();
            });
    }));
}

bool RequestIssuingPage::OnImportCertificate()
{
    return ImportCertificate(std::nullopt);
}

bool RequestIssuingPage::OnImportCertificateFile(const std::string& file)
{
    return ImportCertificate(file);
}

// Both import handlers end here: without a file RunCertificateImport is used, with one
// ImportCertificateFile. They get the same admit and steps, so a change to a check applies to both
// ways in.
bool RequestIssuingPage::ImportCertificate(const std::optional<std::string>& file)
{
    if (!UpdateData(true))
        return false;
    const HolderFields fields{m_country, m_mnemonic, m_serial, m_serialDigits, m_rights, m_effectiveDate, m_expiryDate};
    // Runs the checks in order and returns the first fault; an empty Fault admits the certificate.
    // The question about another root stands last, so the operator is not asked about a
    // certificate that one of the rules refuses anyway.
    const auto admit = [this](CCVCert& certificate) {
        if (Fault fault = TerminalTypeFault(certificate, m_type))
            return fault;
        if (Fault fault =
                m_kind == IssueKind::DV ? RoleFault(certificate, {RoleDomesticDV, RoleForeignDV}, "DV")
                                        : RoleFault(certificate, {RoleInspectionSystem}, InfoOf(m_type).shortName))
            return fault;
        // The issuer's certificate is read once for both of its rules and the curve.
        Issuer issuer(IssuerFileNamedBy(certificate.GetCAR()), std::string(), SignatureAlgorithm::None);
        if (Fault fault =
                IssuerSignatureFault(certificate, issuer, EcHierarchyCurve(m_sheet.State.CVCA, issuer)))
            return fault;
        if (Fault fault = ImportedRightsFault(certificate, issuer))
            return fault;
        return m_kind == IssueKind::DV ? OtherRootRefusal(certificate) : Fault();
    };
    const auto steps = [this](const CCVCert& certificate, const std::string& path) {
        TakeOverImported(certificate);
        m_holderReference = certificate.GetCHR();
        m_holderCertificateFile = path;
        // A key of another holder is not kept beside the certificate;
        // a key on a token is checked when it is used.
        if (!KeyStore::IsTokenKey(m_holderKeyFile) && KeyOwnershipFault(m_holderKeyFile, certificate))
            m_holderKeyFile.clear();
        // Recording and Conclude come after the members are set, and UpdateData(false) last, so
        // that the controls show what Conclude left behind.
        m_sheet.RecordImport("certificate", certificate.GetCHR(), path);
        Conclude();
        UpdateData(false);
    };
    return file ? ImportCertificateFile(GetPlatform(), *file, fields, admit, steps)
                : RunCertificateImport(GetPlatform(), m_kind, fields, admit, steps);
}

void RequestIssuingPage::TakeOverImported(const CCVCert&) {}

// A DV whose CAR is in the trust point's line is accepted without a question. If the line held
// DECVCA00002 and DECVCA00001, a CAR of DECVCA00001 would pass, while FRCVCA00001 would lead to
// the question; Yes returns an empty Fault and admits it, No returns the fault that refuses the
// import.
Fault RequestIssuingPage::OtherRootRefusal(const CCVCert& certificate)
{
    const CvcaState& cvca = m_sheet.State.CVCA;
    const std::vector<std::string> line =
        TrustPointLine(cvca.CertificateFile, [this](const std::string& chr) { return IssuerFileNamedBy(chr); });
    if (std::find(line.begin(), line.end(), certificate.GetCAR()) != line.end())
        return {};
    const std::string trustPoint = HasTrustPoint(cvca) ? CvcaHolderReference(cvca) : std::string();
    if (GetPlatform().AskYesNoProposingNo(TrustPointChangeQuestion(certificate.GetCHR(), certificate.GetCAR(), trustPoint),
                                          Translate("DV of another root")))
        return {};
    return Fault(TranslateFilled("the DV certificate %1 of another root was not taken over", {EscapeText(certificate.GetCHR())}));
}

TerminalExtensionsOrder RequestIssuingPage::Extensions() const
{
    return {};
}

void RequestIssuingPage::RecordRequestWritten(const Issued& request)
{
    // Uses Record, as an accepted request does in OnCertificateFromRequest; RecordNow is used
    // there for refusals, which have to stand by themselves.
    m_sheet.Record([&](Register& entries) {
        entries.AddRequest(RequestRow(request.HolderReference(), request.bytes, request.files.output, "",
                                      RequestDecision::Written, StampNow()));
    });
}

// Finds the certificate file for a CAR: first the page's own issuer, then the register. An empty
// result means that none is known, also when the sheet has no register.
std::string RequestIssuingPage::IssuerFileNamedBy(const std::string& car) const
{
    if (car == IssuerHolderReference())
        return IssuerCertificateFile();
    const Register* entries = m_sheet.GetRegister();
    if (entries == nullptr)
        return {};
    const std::vector<IssuedCertificate> known = CertificatesOf(*entries, car);
    // With several certificates under one reference the last in the list is taken: of paths a and
    // b, b. The empty test has to come first, as back() is undefined on an empty vector.
    return known.empty() ? std::string() : known.back().path;
}

// Gives None for an index that names no algorithm, which OnCertificateFromRequest tests for.
SignatureAlgorithm RequestIssuingPage::TrustPointAlgorithm() const
{
    return AlgorithmFromIndex(m_sheet.State.CVCA.Algorithm);
}

// Fills the members that describe the issuer or, when missingNote is set, clears them and puts the
// translated note where the CAR goes; m_type then keeps its value. The controls are not touched,
// so showing the result still takes an UpdateData(false).
void RequestIssuingPage::ShowIssuer(const Validity& issuer, const std::string& car,
                                    const std::string& issuerPrivateKeyFile, const char* missingNote)
{
    if (missingNote != nullptr) {
        m_trustPointAlgorithm.clear();
        m_trustPointKeySize.clear();
        m_issuerEffective.clear();
        m_issuerExpiry.clear();
        m_car = Translate(missingNote);
        m_issuerKeyFileName.clear();
        return;
    }
    const CvcaState& cvca = m_sheet.State.CVCA;
    // Terminal type, algorithm and key size come from the CVCA whichever issuer is shown; the
    // dates, reference and key file are those passed in.
    m_type = cvca.Type;
    m_trustPointAlgorithm = AlgorithmNameFromIndex(cvca.Algorithm);
    m_trustPointKeySize = cvca.KeySize;
    m_issuerEffective = FormatDisplayDateUtc(issuer.effective);
    m_issuerExpiry = FormatDisplayDateUtc(issuer.expiry);
    m_car = car;
    m_issuerKeyFileName = KeyStore::KeyName(issuerPrivateKeyFile);
}

bool RequestIssuingPage::Finish(Outcome outcome)
{
    // A stopped run leaves the controls alone, so what the operator typed stays. An outcome that
    // is neither Stopped nor Completed refreshes them but still returns false.
    if (outcome != Outcome::Stopped)
        UpdateData(false);
    return outcome == Outcome::Completed;
}

bool RequestIssuingPage::DoDataExchange(DataExchange& dx)
{
    // The chain ends at the first exchange that returns false: if Serial fails, the token, the
    // dates and the full-form check are not exchanged, while the fields before it have been. A new
    // field's place in the chain therefore matters.
    return dx.Text(IDC_ISSUER_ALGORITHM, m_trustPointAlgorithm)
        && dx.Text(IDC_ISSUER_KEY_SIZE, m_trustPointKeySize)
        && dx.Text(IDC_ISSUER_EFFECTIVE, m_issuerEffective)
        && dx.Text(IDC_ISSUER_EXPIRY, m_issuerExpiry)
        && ExchangeRights(dx, m_type, m_rights)
        && dx.Text(IDC_CAR, m_car)
        && dx.Text(IDC_ISSUER_KEY_FILE, m_issuerKeyFileName)
        && dx.ListText(IDC_COUNTRY, m_country)
        && dx.Text(IDC_MNEMONIC, m_mnemonic)
        && dx.Serial(IDC_SERIAL, m_serial, m_serialDigits)
        && dx.Text(IDC_KEY_TOKEN, m_keyToken)
        && dx.Date(IDC_EFFECTIVE_DATE, m_effectiveDate)
        && dx.Date(IDC_EXPIRY_DATE, m_expiryDate)
        && dx.Check(IDC_REQUEST_FULL_FORM, m_requestFullForm);
}
