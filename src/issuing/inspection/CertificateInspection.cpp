/*
 * Turns a certificate or request file into a description with its fields, signature verdicts and
 * decoding trace. Describe first reads the target, then decodes the chain above it, which supplies
 * the issuer and the domain parameters that point-only EC keys lack. It then tries the certificate
 * and request decoders in the order LooksLikeRequest suggests and returns the first result that
 * succeeds. Failures caught on the way end up as text in the description's error, next to whatever
 * fields were already read.
 */
#include "issuing/inspection/CertificateInspection.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>

#include "bytes/NullStream.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "codec/CVReqCert.h"
#include "codec/ObjectIdentifier.h"
#include "text/DisplayLanguage.h"
#include "errors/FailureText.h"
#include "issuing/rules/PointCompletion.h"
#include "issuing/display/DisplayText.h"
#include "issuing/rules/HolderReferenceRules.h"
#include "keys/Digest.h"
#include "keys/IntegerText.h"

namespace {

std::vector<std::string> TraceLines(const std::string& trace)
{
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Reads the tag and length of the data object at position and moves past them; false when
// the bytes end first.
bool ReadHeader(const ByteString& bytes, std::size_t& position, unsigned& tag, std::size_t& length)
{
    if (position >= bytes.size())
        return false;
    tag = bytes[position++];
    // Five set low bits mean that the tag number continues in the next byte, so 7F 49 becomes
    // 0x7F49. Just one further byte is taken, which covers the two-byte tags compared below.
    if ((tag & 0x1F) == 0x1F) {
        if (position >= bytes.size())
            return false;
        tag = (tag << 8) | bytes[position++];
    }
    if (position >= bytes.size())
        return false;
    const unsigned first = bytes[position++];
    if (first < 0x80) {
        length = first;
        return true;
    }
    // In the long form the low seven bits count the length bytes: 82 01 2C gives 300. A count of
    // zero (the indefinite form) or above two is refused. The length itself is not compared with
    // the bytes that remain, so callers have to allow for a value that runs past the end.
    const unsigned count = first & 0x7F;
    if (count == 0 || count > 2 || position + count > bytes.size())
        return false;
    length = 0;
    for (unsigned i = 0; i < count; ++i)
        length = (length << 8) | bytes[position++];
    return true;
}

// Whether a file is a request by its name or by how it starts: an authentication wrapper
// (0x67), or a certificate body whose profile is followed by the key where a certificate
// has its CAR.
bool LooksLikeRequest(const std::string& path, const ByteString& bytes)
{
    const std::string suffix = "_Req.cvcert";
    if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
        return true;
    if (!bytes.empty() && bytes[0] == 0x67)
        return true;
    std::size_t position = 0;
    unsigned tag = 0;
    std::size_t length = 0;
    // The walk steps into the first two objects, so their lengths are ignored; only the length of
    // the third, the profile, matters afterwards.
    const unsigned nesting[] = {0x7F21, 0x7F4E, 0x5F29};
    for (const unsigned expected : nesting) {
        if (!ReadHeader(bytes, position, tag, length) || tag != expected)
            return false;
    }
    // Skips the profile's value. If its length points past the end, the next ReadHeader finds
    // position out of range and returns false.
    position += length;
    return ReadHeader(bytes, position, tag, length) && tag == 0x7F49;
}

Verdict VerdictOf(bool verified)
{
    return verified ? Verdict::Valid : Verdict::Invalid;
}

// Describes the key as it stands in the file. The key's own curve wins over the issuer's, and
// curveFromIssuer records when the latter was used. For an algorithm that is neither RSA nor ECDSA
// only the algorithm is filled in.
PublicKeyDescription DescribeKey(const CCVPubKeyHolder& key, const std::optional<DomainParameters>& issuerParameters)
{
    PublicKeyDescription description;
    description.algorithm = key.GetAlgorithm();
    if (IsRsaAlgorithm(description.algorithm)) {
        const RsaPublicKey rsa = key.GetRsaKey();
        description.bits = key.GetKeyBits();
        description.exponent = IntegerDecimal(rsa.e);
        description.modulus = IntegerHex(rsa.n);
    } else if (IsEcdsaAlgorithm(description.algorithm)) {
        const std::optional<DomainParameters> own = key.KnownDomainParameters();
        const std::optional<DomainParameters>& curve = own ? own : issuerParameters;
        description.domainParameters = own.has_value();
        if (curve) {
            description.curve = IdentifyCurve(*curve);
            description.curveFromIssuer = !own;
        }
        // The size comes from the curve's prime where a curve is known: a 256-bit prime gives 256
        // bits and a coordinate width of 32 bytes for PointHex. Without a curve the width is
        // passed as 0.
        description.bits = curve ? static_cast<int>(curve->p.BitCount()) : key.GetKeyBits();
        description.point = PointHex(key.GetPublicPoint(), curve ? curve->p.ByteCount() : 0);
    }
    return description;
}

// Verifies subject against issuer; a point-only issuer key takes the chain's parameters,
// else the subject's.
SignatureCheck CheckSignature(const CCVCert& subject, CCVCert& issuer, const std::optional<DomainParameters>& chainCurve)
{
    SignatureCheck check;
    check.issuer = issuer.GetCHR();
    // Recorded beside the verdict and without influence on it: a signature can verify although the
    // references differ, and the description then shows both facts.
    check.carMatches = subject.GetCAR() == issuer.GetCHR();
    std::optional<DomainParameters> parameters = chainCurve;
    if (!parameters)
        parameters = subject.PublicKey().KnownDomainParameters();
    // The issuer's key may be completed in place, which is why issuer is not const. Verification
    // is tried only once the key has its parameters; otherwise the verdict stays NotChecked, with
    // the reason given.
    if (!issuer.PublicKey().CompleteDomainParameters(parameters)) {
        check.verdict = Verdict::NotChecked;
        check.reason = Translate("the issuer's EC key has no domain parameters");
    } else {
        check.verdict = VerdictOf(subject.Verify(issuer));
    }
    return check;
}

// The domain parameters of the nearest certificate of a chain (from the trust point down to
// the issuer) that carries them.
std::optional<DomainParameters> ChainCurve(const std::vector<std::unique_ptr<CCVCert>>& chain)
{
    // The chain runs from the trust point down, so walking it backwards meets the certificate
    // nearest to the subject first. Its parameters hide those of certificates further up.
    for (auto certificate = chain.rbegin(); certificate != chain.rend(); ++certificate)
        if (std::optional<DomainParameters> own = (*certificate)->PublicKey().KnownDomainParameters())
            return own;
    return std::nullopt;
}

std::vector<ExtensionDescription> DescribeExtensions(const CCVExtensions& extensions)
{
    std::vector<ExtensionDescription> descriptions;
    for (const CertificateExtension& extension : extensions.Get()) {
        ExtensionDescription description{DottedOid(extension.oid), ExtensionName(extension.oid), {}};
        for (const auto& object : extension.objects)
            description.objects.emplace_back(object.first, object.second.ToHex());
        descriptions.push_back(description);
    }
    return descriptions;
}

// The description file beside a certificate that carries the hash of one; nothing when it
// carries none or no such file lies beside it.
std::optional<DescriptionFileCheck> CheckDescriptionFile(const std::string& path, const CCVCert& certificate)
{
    const CertificateExtension* extension = certificate.Extensions().Find(CertificateDescriptionOid());
    const ByteString* hash = extension ? extension->Find(TagFirstHash) : nullptr;
    if (!hash)
        return std::nullopt;
    DescriptionFileCheck check;
    // Only the extension is exchanged, so DV1.cvcert looks for DV1.desc in the same folder.
    check.file = std::filesystem::path(path).replace_extension(".desc").string();
    std::error_code error;
    // The overload with an error code does not throw on a file system error; such an error counts
    // as no file.
    if (!std::filesystem::exists(check.file, error))
        return std::nullopt;
    ByteString bytes;
    // A file that exists but cannot be read still yields a check naming it, with hash and document
    // left at their defaults, unlike the empty result for an absent file.
    if (!ReadWholeFile(check.file, FileLimit::Description, bytes))
        return check;
    // The digest is the one belonging to the algorithm of the certificate's own key. The document
    // is decoded whatever the comparison gives, so a description that does not match is still
    // shown, marked Invalid.
    check.hash = VerdictOf(DigestFor(certificate.PublicKey().GetAlgorithm(), bytes) == *hash);
    check.document = DecodeDescription(bytes);
    return check;
}

// Fills in what the certificate itself and the file beside it tell. The signature verdict, error
// and trace are left for Describe to add, because they depend on the issuer and on the decoder's
// stream.
CertificateDescription DescribeCertificate(const std::string& path, const CCVCert& certificate,
                                           const std::optional<DomainParameters>& issuerParameters)
{
    CertificateDescription description;
    description.file = path;
    description.kind = CertificateDescription::Kind::Certificate;
    description.profile = certificate.GetProfileIdentifier();
    description.car = certificate.GetCAR();
    description.chr = certificate.GetCHR();
    const CCVHolderAuth& chat = certificate.HolderAuth();
    description.terminalType = chat.GetTerminalType();
    description.role = chat.GetRole();
    description.rights = chat.GetRights();
    description.accessDG3 = chat.GetAccessDG3();
    description.accessDG4 = chat.GetAccessDG4();
    description.effective = certificate.EffectiveDate().GetDate();
    description.expiry = certificate.ExpirationDate().GetDate();
    description.publicKey = DescribeKey(certificate.PublicKey(), issuerParameters);
    description.signatureLength = certificate.GetSignature().size();
    description.extensions = DescribeExtensions(certificate.Extensions());
    description.descriptionFile = CheckDescriptionFile(path, certificate);
    return description;
}

// The inner signature with the request's own key, which the chain's domain parameters
// complete; the outer one against the previous certificate.
CertificateDescription DescribeRequest(const std::string& path, CCVReqCert& request, CCVCert* previous,
                                       const std::optional<DomainParameters>& chainCurve)
{
    // Parameters in the request win over those of the chain. The same choice serves the
    // description, the point check, the inner signature and the previous certificate's key.
    std::optional<DomainParameters> parameters = request.PublicKey().KnownDomainParameters();
    if (!parameters)
        parameters = chainCurve;

    CertificateDescription description;
    description.file = path;
    description.kind = CertificateDescription::Kind::Request;
    description.profile = request.GetProfileIdentifier();
    description.car = request.GetCAR();
    description.chr = request.GetCHR();
    // Has to come before the key is completed below, since DescribeKey reads from the key whether
    // it brought its own parameters.
    description.publicKey = DescribeKey(request.PublicKey(), parameters);
    // A problem found here stops the && below before CompleteDomainParameters is called, so the
    // key stays as it was and the inner signature is reported as NotChecked.
    description.error = PointCompletionProblem(request.PublicKey(), parameters);
    description.signatureLength = request.GetSignature().size();
    description.extensions = DescribeExtensions(request.Extensions());
    // A point off the curve is not completed with it.
    description.innerSignature = !description.error && request.PublicKey().CompleteDomainParameters(parameters)
        ? VerdictOf(request.Verify(request))
        : Verdict::NotChecked;

    // A request without an outer signature is finished here; the outer fields keep their defaults.
    if (request.GetOuterSignature().empty())
        return description;
    description.outerCar = request.GetOuterCAR();
    description.outerSignatureLength = request.GetOuterSignature().size();
    // Stays the verdict when no previous certificate was given or its key cannot be completed, so
    // an outer signature that could not be tested is not reported as Invalid.
    description.outerSignature.verdict = Verdict::NotChecked;
    if (previous) {
        description.outerSignature.issuer = previous->GetCHR();
        description.outerSignature.carMatches = request.GetOuterCAR() == previous->GetCHR();
        if (previous->PublicKey().CompleteDomainParameters(parameters))
            description.outerSignature.verdict = VerdictOf(request.VerifyOuter(*previous));
    }
    return description;
}

} // namespace

// Only Invalid counts against a file. A signature that was NotChecked, for want of an issuer or of
// parameters, still leaves it sound, so a caller that needs a proven signature has to look at the
// verdict itself.
bool CertificateDescription::IsSound() const
{
    return !error && signature.verdict != Verdict::Invalid && outerSignature.verdict != Verdict::Invalid &&
        innerSignature != Verdict::Invalid && (!descriptionFile || descriptionFile->hash != Verdict::Invalid);
}

// above lists the certificates from the trust point downwards, without the issuer. An empty
// issuerPath means that no issuer is given.
CertificateInspection::CertificateInspection(std::string issuerPath, std::vector<std::string> above)
    : m_issuerPath(std::move(issuerPath)), m_above(std::move(above))
{
}

CertificateDescription CertificateInspection::Describe(const std::string& path) const
{
    CertificateDescription description;
    description.file = path;
    ByteString bytes;
    if (const Fault unread = ReadWholeFileFault(path, FileLimit::Certificate, bytes)) {
        description.error = Fault(TranslateFilled("cannot read the file (%1)", {EscapeText(unread.Reason())}));
        return description;
    }

    // The chain above the file, the issuer last.
    NullStream noTrace;
    // Declared after noTrace so that these certificates, constructed with that stream, are
    // destroyed before it.
    std::vector<std::unique_ptr<CCVCert>> chain;
    std::vector<std::string> chainFiles = m_above;
    if (!m_issuerPath.empty())
        chainFiles.push_back(m_issuerPath);
    std::optional<DomainParameters> chainCurve;
    for (const std::string& file : chainFiles) {
        ByteString issuerBytes;
        // A chain file that cannot be read or decoded ends the inspection before the target is
        // decoded, so the description then holds just the path and the error, which speaks of the
        // issuer.
        try {
            if (const Fault unread = ReadWholeFileFault(file, FileLimit::Certificate, issuerBytes)) {
                description.error =
                    Fault(TranslateFilled("cannot read the issuer file (%1)", {EscapeText(unread.Reason())}));
                return description;
            }
            chain.push_back(std::make_unique<CCVCert>(noTrace));
            chain.back()->Decode(issuerBytes);
            // Recomputed after each file, so the final value comes from the lowest certificate
            // that carries parameters, the issuer itself if it does.
            chainCurve = ChainCurve(chain);
        } catch (const std::exception& error) {
            description.error = Fault(TranslateFilled("issuer %1: %2", {EscapeText(file), FailureText(error)}));
            return description;
        }
    }
    // The issuer file was appended last, so the back of the chain is the issuer. With only m_above
    // given, the chain still supplies a curve but nothing is verified against it.
    CCVCert* const issuer = m_issuerPath.empty() ? nullptr : chain.back().get();

    // A failure after the fields were read keeps them and reports the failure.
    std::ostringstream certificateTrace;
    // Each decoder gets its own stream, so the output of a failed first attempt does not mix with
    // the trace of the second.
    std::ostringstream requestTrace;
    CCVCert certificate(certificateTrace);
    CCVReqCert request(requestTrace);
    const std::function<void()> describeCertificate = [&] {
        certificate.Decode(bytes);
        // Replaces the whole description, so error, signature and trace must be set after this
        // line.
        description = DescribeCertificate(path, certificate, chainCurve);
        description.error = PointCompletionProblem(certificate.PublicKey(), chainCurve);
        if (!description.error && ReferencesHoldControlCharacter(certificate))
            description.error = Fault(Translate("a holder reference holds a control character"));
        // Without an issuer, a certificate whose CAR equals its CHR is checked against its own
        // key, and with no chain curve passed in, only its own parameters can serve. For other
        // certificates the signature keeps its default.
        if (issuer)
            description.signature = CheckSignature(certificate, *issuer, chainCurve);
        else if (certificate.GetCAR() == certificate.GetCHR())
            description.signature = CheckSignature(certificate, certificate, std::nullopt);
        description.trace = TraceLines(certificateTrace.str());
    };
    const std::function<void()> describeRequest = [&] {
        request.Decode(bytes);
        // For a request the issuer file plays the part of the previous certificate, whose key
        // checks the outer signature.
        description = DescribeRequest(path, request, issuer, chainCurve);
        description.trace = TraceLines(requestTrace.str());
    };
    // The decoder of the kind the file looks like goes first, and a failure of both is told
    // in its words.
    const bool requestFirst = LooksLikeRequest(path, bytes);
    const std::function<void()> decoders[] = {requestFirst ? describeRequest : describeCertificate,
                                              requestFirst ? describeCertificate : describeRequest};
    // Must keep the same order as decoders: traces[0] has to belong to the decoder whose failure
    // is reported.
    const std::ostringstream* traces[] = {requestFirst ? &requestTrace : &certificateTrace,
                                          requestFirst ? &certificateTrace : &requestTrace};
    Fault firstError;
    for (const auto& decode : decoders) {
        try {
            decode();
            return description;
        } catch (const std::exception& error) {
            // Only the first failure is kept. A file named X_Req.cvcert that neither decoder
            // accepts is therefore reported with the request decoder's message, not the
            // certificate decoder's.
            if (!firstError)
                firstError = Fault(FailureText(error));
        }
    }
    // Only error and trace are replaced here, so fields that a decoder stored before a later step
    // threw stay in the result.
    description.error = firstError;
    description.trace = TraceLines(traces[0]->str());
    return description;
}
