/*
 * Checks that a private key belongs to a certificate, in two ways. The KeyOwnershipFault overloads
 * have a key file and ask SignsFor about the certificate's key; the PublicPartFault overloads have
 * only the public part of a key and compare it with SameKey. Both run their comparison through
 * ComparisonFault, which turns a mismatch or an exception into a reason. The overloads that take a
 * certificate file decode it and pass on to those that take a certificate.
 */
#include "issuing/rules/KeyOwnership.h"

#include <exception>

#include "files/FileLimits.h"
#include "bytes/NullStream.h"
#include "files/WholeFile.h"
#include "codec/CVCert.h"
#include "text/DisplayLanguage.h"
#include "errors/FailureText.h"
#include "keys/DomainParameters.h"
#include "keys/PrivateKeyFile.h"
#include "issuing/rules/ProvenKeys.h"

namespace {

bool SameKey(const PrivateKeyPublicPart& part, const CCVPubKeyHolder& key)
{
    const SignatureAlgorithm algorithm = key.GetAlgorithm();
    // An RSA key is the same when modulus and exponent both match; the algorithm is tested first,
    // so an EC certificate is turned down without a look at its RSA fields.
    if (part.rsa)
        return IsRsaAlgorithm(algorithm) && key.GetRsaKey().n == part.rsaKey.n && key.GetRsaKey().e == part.rsaKey.e;
    if (!IsEcdsaAlgorithm(algorithm) || !(key.GetPublicPoint() == part.point))
        return false;
    const std::optional<DomainParameters> domain = key.KnownDomainParameters();
    // Equal coordinates do not by themselves fix the curve, so the curves are compared as well. A
    // certificate that gives only its point has no curve to compare, and the point alone decides.
    return !domain || SameCurve(*domain, part.domain);
}

std::string NotTheKey(const std::string& keyName, const CCVCert& certificate)
{
    return TranslateFilled("the key %1 does not belong to %2", {keyName, certificate.GetCHR()});
}

// Runs the comparison; a certificate key that cannot take part (a broken key, a key that
// cannot sign with the certificate's algorithm) is a fault with its reason.
template <typename Compare>
Fault ComparisonFault(Compare compare, const std::string& keyName, const CCVCert& certificate)
{
    // An exception thrown while comparing becomes a mismatch with its text appended, so callers
    // get a Fault in both cases.
    try {
        return compare() ? Fault() : Fault(NotTheKey(keyName, certificate));
    } catch (const std::exception& failure) {
        return Fault(NotTheKey(keyName, certificate) + ": " + FailureText(failure));
    }
}

// Reads the certificate in the file into certificate; the fault says why it cannot be read
// or decoded.
Fault ReadCertificate(const std::string& certificateFile, CCVCert& certificate)
{
    ByteString bytes;
    if (const Fault unread = ReadWholeFileFault(certificateFile, FileLimit::Certificate, bytes))
        return Fault(TranslateFilled("the certificate cannot be read: %1", {unread.Reason()}));
    try {
        certificate.Decode(bytes);
    } catch (const std::exception& failure) {
        return Fault(TranslateFilled("the certificate %1 cannot be decoded: %2", {certificateFile, FailureText(failure)}));
    }
    return {};
}

} // namespace

Fault PrivateKeyFault(const std::string& privateKeyFile)
{
    if (privateKeyFile.empty())
        return Fault(Translate("no private key file is known"));
    // Tested before the key is parsed, so that an oversized file is reported as such and not as an
    // unreadable key.
    if (const Fault over = OverLimit(privateKeyFile, FileLimit::Key))
        return Fault(TranslateFilled("the private key file cannot be read: %1", {over.Reason()}));
    if (!ReadPrivateKeyKind(privateKeyFile))
        return Fault(TranslateFilled("the file %1 is no readable RSA or EC private key", {privateKeyFile}));
    return {};
}

Fault KeyOwnershipFault(const std::string& privateKeyFile, const CCVCert& certificate)
{
    // Checking the file first keeps its own problems, such as a missing name or a file that is no
    // key, from being reported as a key that does not belong to the certificate.
    if (Fault fault = PrivateKeyFault(privateKeyFile))
        return fault;
    return ComparisonFault([&] { return SignsFor(privateKeyFile, certificate.PublicKey()); }, privateKeyFile,
                           certificate);
}

Fault KeyOwnershipFault(const std::string& privateKeyFile, const CCVCert& certificate, ProvenKeys& proven)
{
    if (Fault fault = PrivateKeyFault(privateKeyFile))
        return fault;
    // A proof is tied to the key file and the encoded public key together, so a hit for one
    // certificate says nothing about another with a different key.
    const ByteString publicKey = certificate.PublicKey().Encode();
    if (proven.Holds(privateKeyFile, publicKey))
        return {};
    // Taken before the comparison: if the file is replaced while that runs, the proof is stored
    // with the earlier state and not credited to the new content.
    const ProvenKeys::FileState before = ProvenKeys::StateOf(privateKeyFile);
    Fault fault = ComparisonFault([&] { return SignsFor(privateKeyFile, certificate.PublicKey()); }, privateKeyFile,
                                  certificate);
    // Only a success is remembered; a failed comparison runs again on the next call.
    if (!fault)
        proven.Add(before, publicKey);
    return fault;
}

Fault KeyOwnershipFault(const std::string& privateKeyFile, const std::string& certificateFile)
{
    if (Fault fault = PrivateKeyFault(privateKeyFile))
        return fault;
    // Without a certificate there is nothing to compare, but the key file has already had to pass
    // its own check.
    if (certificateFile.empty())
        return {};
    NullStream trace;
    CCVCert certificate(trace);
    if (Fault fault = ReadCertificate(certificateFile, certificate))
        return fault;
    // This overload checks the key file once more; the check above is there so that a key problem
    // is reported ahead of a certificate problem.
    return KeyOwnershipFault(privateKeyFile, certificate);
}

// Needs no key file: keyName serves only the message, and the comparison rests on part. An empty
// certificate file name passes without a comparison.
Fault PublicPartFault(const PrivateKeyPublicPart& part, const std::string& keyName, const std::string& certificateFile)
{
    if (certificateFile.empty())
        return {};
    NullStream trace;
    CCVCert certificate(trace);
    if (Fault fault = ReadCertificate(certificateFile, certificate))
        return fault;
    return PublicPartFault(part, keyName, certificate);
}

Fault PublicPartFault(const PrivateKeyPublicPart& part, const std::string& keyName, const CCVCert& certificate)
{
    return ComparisonFault([&] { return SameKey(part, certificate.PublicKey()); }, keyName, certificate);
}
