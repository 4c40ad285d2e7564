#include "cli/CertificatePrinter.h"

#include <memory>
#include <optional>
#include <sstream>

#include "cli/DisplayText.h"
#include "errors/FailureText.h"
#include "keys/IntegerText.h"
#include "cli/KeyParameters.h"
#include "codec/CVReqCert.h"
#include "bytes/NullStream.h"
#include "bytes/WholeFile.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* Valid = "VALID";
constexpr const char* Invalid = "INVALID";
constexpr const char* NotChecked = "NOT CHECKED";

Json TraceLines(const std::string& trace)
{
    Json lines = Json::array();
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        lines.push_back(EscapeText(line));
    return lines;
}

std::string PointHex(const CryptoPP::ECPPoint& point)
{
    std::string x = IntegerHex(point.x);
    std::string y = IntegerHex(point.y);
    const std::size_t width = std::max(x.size(), y.size());
    x.insert(0, width - x.size(), '0');
    y.insert(0, width - y.size(), '0');
    return "04" + x + y;
}

Json DescribeKey(const CCVPubKeyHolder& key, const std::optional<DomainParameters>& issuerParameters)
{
    Json description;
    const SignatureAlgorithm algorithm = key.GetAlgorithm();
    description["algorithm"] = AlgorithmName(algorithm);
    description["oid"] = AlgorithmOid(algorithm);
    if (IsRsaAlgorithm(algorithm)) {
        const RsaPublicKey rsa = key.GetRsaKey();
        description["type"] = "RSA";
        description["bits"] = key.GetKeyBits();
        if (rsa.e.IsConvertableToLong())
            description["exponent"] = rsa.e.ConvertToLong();
        else
            description["exponent"] = IntegerDecimal(rsa.e);
        description["modulus"] = IntegerHex(rsa.n);
    } else if (IsEcdsaAlgorithm(algorithm)) {
        const std::optional<DomainParameters> own = KnownDomainParameters(key);
        const std::optional<DomainParameters>& curve = own ? own : issuerParameters;
        description["type"] = "EC";
        description["domainParameters"] = own.has_value();
        if (curve) {
            const std::string name = StandardCurveName(IdentifyCurve(*curve));
            description["curve"] = name.empty() ? "not in the catalogue" : name;
            if (!own)
                description["curveFrom"] = "issuer";
        } else {
            description["curve"] = nullptr;
        }
        description["bits"] = key.GetKeyBits();
        description["point"] = PointHex(key.GetPublicPoint());
    }
    return description;
}

// Verifies subject against issuer; a point-only issuer key borrows the subject's parameters.
Json CheckSignature(const CCVCert& subject, CCVCert& issuer)
{
    Json check;
    check["issuer"] = EscapeText(issuer.GetCHR());
    check["carMatches"] = subject.GetCAR() == issuer.GetCHR();
    std::optional<DomainParameters> parameters = KnownDomainParameters(issuer.PublicKey());
    if (!parameters)
        parameters = KnownDomainParameters(subject.PublicKey());
    if (!CompleteKey(issuer.PublicKey(), parameters)) {
        check["result"] = NotChecked;
        check["reason"] = "the issuer's EC key has no domain parameters";
    } else {
        check["result"] = subject.Verify(issuer) ? Valid : Invalid;
    }
    return check;
}

Json DescribeCertificate(const CCVCert& certificate, const std::optional<DomainParameters>& issuerParameters)
{
    Json description;
    description["kind"] = "certificate";
    description["profile"] = certificate.GetProfileIdentifier();
    description["car"] = EscapeText(certificate.GetCAR());
    description["chr"] = EscapeText(certificate.GetCHR());
    const CCVHolderAuth& chat = certificate.HolderAuth();
    description["role"] = RoleName(chat.GetRole());
    description["rights"] = {{"dg3", chat.GetAccessDG3()}, {"dg4", chat.GetAccessDG4()}};
    description["effective"] = FormatDay(certificate.EffectiveDate().GetDate());
    description["expiry"] = FormatDay(certificate.ExpirationDate().GetDate());
    description["publicKey"] = DescribeKey(certificate.PublicKey(), issuerParameters);
    description["signatureLength"] = certificate.GetSignature().size();
    return description;
}

Json DescribeRequest(CCVReqCert& request, CCVCert* previous)
{
    std::optional<DomainParameters> parameters = KnownDomainParameters(request.PublicKey());
    if (!parameters && previous)
        parameters = KnownDomainParameters(previous->PublicKey());

    Json description;
    description["kind"] = "request";
    description["profile"] = request.GetProfileIdentifier();
    description["chr"] = EscapeText(request.GetCHR());
    description["publicKey"] = DescribeKey(request.PublicKey(), parameters);
    description["signatureLength"] = request.GetSignature().size();
    if (CompleteKey(request.PublicKey(), parameters))
        description["innerSignature"] = request.Verify(request) ? Valid : Invalid;
    else
        description["innerSignature"] = NotChecked;

    const bool authenticated = !request.GetOuterSignature().empty();
    description["outerCar"] = authenticated ? Json(EscapeText(request.GetOuterCAR())) : Json(nullptr);
    if (!authenticated)
        return description;
    description["outerSignatureLength"] = request.GetOuterSignature().size();
    if (previous) {
        Json check;
        check["issuer"] = EscapeText(previous->GetCHR());
        check["carMatches"] = request.GetOuterCAR() == previous->GetCHR();
        if (CompleteKey(previous->PublicKey(), KnownDomainParameters(request.PublicKey())))
            check["result"] = request.VerifyOuter(*previous) ? Valid : Invalid;
        else
            check["result"] = NotChecked;
        description["outerSignature"] = check;
    } else {
        description["outerSignature"] = {{"result", NotChecked}};
    }
    return description;
}

} // namespace

CertificatePrinter::CertificatePrinter(std::string issuerPath, bool withTrace)
    : m_issuerPath(std::move(issuerPath)), m_withTrace(withTrace)
{
}

Json CertificatePrinter::Describe(const std::string& path) const
{
    Json description;
    description["file"] = EscapeText(path);
    ByteString bytes;
    if (!ReadWholeFile(path, bytes)) {
        description["error"] = "cannot read the file";
        return description;
    }

    NullStream noTrace;
    CCVCert issuer(noTrace);
    const bool withIssuer = !m_issuerPath.empty();
    if (withIssuer) {
        ByteString issuerBytes;
        try {
            if (!ReadWholeFile(m_issuerPath, issuerBytes)) {
                description["error"] = "cannot read the issuer file " + EscapeText(m_issuerPath);
                return description;
            }
            issuer.Decode(issuerBytes);
        } catch (const std::exception& error) {
            description["error"] = "issuer " + EscapeText(m_issuerPath) + ": " + FailureText(error);
            return description;
        }
    }

    // A certificate is tried first; a plain request is an inner certificate without a CAR.
    std::ostringstream certificateTrace;
    std::ostringstream requestTrace;
    CCVCert certificate(certificateTrace);
    CCVReqCert request(requestTrace);
    std::string certificateError;
    const bool wrapped = !bytes.empty() && bytes[0] == 0x67;
    if (!wrapped) {
        try {
            certificate.Decode(bytes);
            std::optional<DomainParameters> issuerParameters;
            if (withIssuer)
                issuerParameters = KnownDomainParameters(issuer.PublicKey());
            Json fields = DescribeCertificate(certificate, issuerParameters);
            description.update(fields);
            if (withIssuer)
                description["signature"] = CheckSignature(certificate, issuer);
            else if (certificate.GetCAR() == certificate.GetCHR())
                description["signature"] = CheckSignature(certificate, certificate);
            if (m_withTrace)
                description["trace"] = TraceLines(certificateTrace.str());
            return description;
        } catch (const std::exception& error) {
            certificateError = FailureText(error);
        }
    }
    try {
        request.Decode(bytes);
        description.update(DescribeRequest(request, withIssuer ? &issuer : nullptr));
        if (m_withTrace)
            description["trace"] = TraceLines(requestTrace.str());
    } catch (const std::exception& error) {
        description["error"] = certificateError.empty() ? FailureText(error) : certificateError;
        if (m_withTrace)
            description["trace"] = TraceLines(certificateError.empty() ? requestTrace.str() : certificateTrace.str());
    }
    return description;
}

bool CertificatePrinter::IsSound(const Json& description)
{
    if (description.contains("error"))
        return false;
    for (const char* member : {"signature", "outerSignature"}) {
        if (description.contains(member) && description[member]["result"] == Invalid)
            return false;
    }
    return !(description.contains("innerSignature") && description["innerSignature"] == Invalid);
}
