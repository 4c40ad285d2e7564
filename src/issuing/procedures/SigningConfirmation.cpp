/*
 * Puts together what the operator reads before a signature is made and returns the answer. Both
 * entry points reduce the key to a size and a kind, copy the order's fields into a SigningSummary
 * and hand its text to the platform. For a generate the key does not exist yet, so its size and
 * place are worked out from the order; for a request they come from the received key. Neither
 * function signs or makes a key itself.
 */
#include "issuing/procedures/SigningConfirmation.h"

#include "codec/CVReqCert.h"
#include "issuing/procedures/IssueFiles.h"
#include "issuing/procedures/KeyStore.h"
#include "issuing/rules/HierarchyCurve.h"
#include "issuing/rules/KeyStrength.h"
#include "issuing/rules/SigningSummary.h"
#include "keys/DomainParameters.h"
#include "text/DisplayLanguage.h"

namespace {

// A key's size in bits and what it is: the curve's name (or description outside the
// catalogue) for EC keys, "RSA" for RSA keys.
struct KeyShape {
    int bits = 0;
    std::string kind;
};

KeyShape ShapeOnCurve(const DomainParameters& curve)
{
    // The name is empty for a curve outside the catalogue, and the description then takes its
    // place. The size counted is that of r.
    const std::string name = CurveNameFromId(IdentifyCurve(curve));
    return {static_cast<int>(curve.r.BitCount()), name.empty() ? CurveDescription(curve) : name};
}

KeyShape NewKeyShape(SignatureAlgorithm algorithm, const std::string& keySize, const std::string& trustPointFile)
{
    // Only an EC key depends on the trust point's file; an RSA size comes from the size text
    // alone.
    if (IsEcdsaAlgorithm(algorithm))
        return ShapeOnCurve(HierarchyCurve(keySize, trustPointFile));
    return {RsaKeyBits(keySize), "RSA"};
}

std::string ShapeText(const KeyShape& shape)
{
    // An RSA key of 3072 bits gives "3072 bits, RSA" before translation.
    return TranslateFilled("%1 bits, %2", {std::to_string(shape.bits), shape.kind});
}

} // namespace

bool ConfirmGenerateSigning(Platform& platform, const GenerateOrder& order, const std::string& chr,
                            const std::string& base)
{
    const bool selfSigned = order.kind == IssueKind::CVCA;
    const KeyShape shape = NewKeyShape(order.keyAlgorithm, order.keySize, order.trustPointCertificateFile);
    // Without a token the URI is empty, and the key's place is the file name derived from base.
    const std::string tokenUri = KeyStore::NewKeyUri(order.newKeyToken, chr);
    const std::string privateKey =
        tokenUri.empty() ? IssueFileNames(selfSigned ? IssueOperation::GenerateCvca : IssueOperation::Generate, base,
                                          !IsEcdsaAlgorithm(order.keyAlgorithm), shape.bits)
                               .privateKey
                         : tokenUri;
    SigningSummary summary;
    summary.holder = chr;
    // A self-signed certificate names its own holder as issuer. It also leaves signingKey unset
    // below, since the new key signs.
    summary.car = selfSigned ? chr : order.car;
    summary.role = order.role;
    summary.type = order.type;
    summary.rights = order.rights;
    summary.validity = order.validity;
    summary.algorithm = order.keyAlgorithm;
    summary.key = TranslateFilled("a new key (%1), kept as %2", {ShapeText(shape), KeyStore::KeyName(privateKey)});
    if (!selfSigned)
        summary.signingKey = KeyStore::KeyName(order.issuerPrivateKeyFile);
    // Only these two kinds certify a trust point key; for the others the warning stays unset.
    if (order.kind == IssueKind::CVCA || order.kind == IssueKind::Link)
        summary.warning = WeakTrustPointKeyWarning(order.keyAlgorithm, shape.bits);
    return platform.ConfirmSigning(SigningSummaryText(summary), Platform::SigningInput::Own);
}

bool ConfirmRequestSigning(Platform& platform, const FromRequestOrder& order, const CCVReqCert& request,
                           const std::string& verdicts)
{
    const CCVPubKeyHolder& key = request.PublicKey();
    const SignatureAlgorithm algorithm = key.GetAlgorithm();
    // An EC key that carries no known domain parameters cannot be named by curve, so it is shown
    // by its own bit count and "EC".
    const KeyShape shape = IsEcdsaAlgorithm(algorithm) && key.KnownDomainParameters()
                               ? ShapeOnCurve(*key.KnownDomainParameters())
                               : KeyShape{key.GetKeyBits(), IsEcdsaAlgorithm(algorithm) ? "EC" : "RSA"};
    SigningSummary summary;
    // Only the holder reference and the key come from the request; role, rights and validity are
    // the order's, whatever the request's sender expected.
    summary.holder = request.GetCHR();
    summary.car = order.car;
    summary.role = order.role;
    summary.type = order.type;
    summary.rights = order.rights;
    summary.validity = order.validity;
    summary.algorithm = algorithm;
    summary.key = TranslateFilled("the request's key (%1)", {ShapeText(shape)});
    summary.signingKey = KeyStore::KeyName(order.issuerPrivateKeyFile);
    return platform.ConfirmSigning(verdicts + "\r\n" + SigningSummaryText(summary), Platform::SigningInput::Outside);
}
