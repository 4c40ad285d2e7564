// Interoperability with OpenSSL: key files and signatures in both directions.

#include <sstream>

#include <gtest/gtest.h>

#include "files/WholeFile.h"
#include "keys/CVPubKeyHolder.h"
#include "keys/CVSignKeyHolder.h"
#include "KeyTestSupport.h"

namespace {

using keytest::CommandResult;
using keytest::RunCommand;
using keytest::SharedKeys;

// Has a zero byte inside, so anything that treated it as a C string would cut it short. It reaches
// OpenSSL through a file, never on the command line.
const ByteString Message = ByteString::FromHex("7F4E 10 5F29 01 00 42 0B 44 45 43 56 43 41 30 30 30 30 31");

// Pairs one of our algorithms with the openssl dgst arguments that mean the same, so that one loop
// can cover them all.
struct AlgorithmOptions {
    SignatureAlgorithm algorithm;
    // Put behind a "-" to form the digest option, as in -sha256.
    const char* digest;
    const char* options; // further openssl dgst options
};

// The PKCS#1 v1.5 and ECDSA rows need no options. The PSS rows must name the padding, the salt
// length and the MGF1 hash, and signing and verifying both use the same text.
const AlgorithmOptions Algorithms[] = {
    {SignatureAlgorithm::RsaV15Sha1, "sha1", ""},
    {SignatureAlgorithm::RsaV15Sha256, "sha256", ""},
    {SignatureAlgorithm::RsaPssSha1, "sha1",
     "-sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:digest -sigopt rsa_mgf1_md:sha1"},
    {SignatureAlgorithm::RsaPssSha256, "sha256",
     "-sigopt rsa_padding_mode:pss -sigopt rsa_pss_saltlen:digest -sigopt rsa_mgf1_md:sha256"},
    {SignatureAlgorithm::EcdsaSha1, "sha1", ""},
    {SignatureAlgorithm::EcdsaSha224, "sha224", ""},
    {SignatureAlgorithm::EcdsaSha256, "sha256", ""},
};

// Returns the same cached pair on each call, so a signature and its check use one key. Curve 20 is
// brainpoolP256r1; its 32-byte order is what the 32 passed to DerToPlain and the one-byte DER
// lengths below rely on.
const keytest::KeyPairFiles& KeyFor(SignatureAlgorithm algorithm)
{
    return IsRsaAlgorithm(algorithm) ? SharedKeys::Instance().Rsa(1024) : SharedKeys::Instance().Ec(20);
}

// Encodes an unsigned big-endian number of at least one byte. The length is written as a single
// byte, so the content must stay under 128 bytes.
ByteString DerInteger(ByteString magnitude)
{
    // DER wants the shortest form, but one byte has to remain, so zero becomes 02 01 00.
    std::size_t start = 0;
    while (start + 1 < magnitude.size() && magnitude[start] == 0)
        ++start;
    ByteString value = magnitude.Sub(start);
    // A set top bit would make the INTEGER negative, hence the extra zero byte. For example 00 00
    // 9A is cut to 9A, grows to 00 9A and is written as 02 02 00 9A.
    if (value[0] & 0x80)
        value = ByteString{0x00}.Append(value);
    return ByteString{0x02, static_cast<std::uint8_t>(value.size())}.Append(value);
}

// r || s as the DER SEQUENCE of two INTEGERs that OpenSSL reads.
ByteString PlainToDer(const ByteString& plain)
{
    // Both numbers have the same width in the plain form. With 64 bytes each INTEGER takes at most
    // 2 + 33 bytes, so the body is at most 70 and its length fits in one byte.
    const std::size_t half = plain.size() / 2;
    const ByteString body = DerInteger(plain.Sub(0, half)) + DerInteger(plain.Sub(half));
    return ByteString{0x30, static_cast<std::uint8_t>(body.size())}.Append(body);
}

// The DER SEQUENCE of r and s as r || s, each padded to length bytes.
ByteString DerToPlain(const ByteString& der, std::size_t length)
{
    ByteString plain;
    // Skips the tag and the one-byte length of the SEQUENCE. From then on pos stands on the tag of
    // an INTEGER, with its length one byte further.
    std::size_t pos = 2;
    for (int i = 0; i < 2; ++i) {
        const std::size_t size = der[pos + 1];
        ByteString value = der.Sub(pos + 2, size);
        // Removes the sign byte only while the value is too long: 33 bytes with a leading zero
        // become 32. A value of 31 bytes gets one zero in front instead, so that r and s each fill
        // their half. The length given must be at least that of the curve's order.
        while (value.size() > length && value[0] == 0)
            value = value.Sub(1);
        plain.Append(ByteString(std::vector<std::uint8_t>(length - value.size(), 0).data(), length - value.size()));
        plain.Append(value);
        pos += 2 + size;
    }
    return plain;
}

TEST(OpenSslInterop, OpenSslReadsOurKeyFilesAsMatchingPair)
{
    TemporaryDirectory dir;
    // The label also steers the loop below, where "RSA 1024" selects the RSA check and every other
    // name the curve check.
    std::vector<std::pair<std::string, keytest::KeyPairFiles>> pairs = {{"RSA 1024", SharedKeys::Instance().Rsa(1024)}};
    for (const std::string& name : OfferedCurveNames())
        pairs.emplace_back(name, SharedKeys::Instance().Ec(CurveIdFromName(name)));
    for (const CurveId other : {2, 4})
        pairs.emplace_back(StandardCurveName(other), SharedKeys::Instance().Ec(other));

    for (const auto& [name, files] : pairs) {
        SCOPED_TRACE(name);
        const std::string derived = dir / "derived.pub";
        // OpenSSL derives the public key from our private file alone. Comparing the bytes then
        // shows both that the files match and that our encoding is the one OpenSSL writes.
        const CommandResult pubout =
            RunCommand("openssl pkey -inform DER -in " + files.privateKey + " -pubout -outform DER -out " + derived);
        ASSERT_EQ(pubout.status, 0) << pubout.output;
        EXPECT_EQ(ReadBytes(derived), ReadBytes(files.publicKey));

        const CommandResult text = RunCommand("openssl pkey -inform DER -in " + files.privateKey + " -text -noout");
        ASSERT_EQ(text.status, 0) << text.output;
        const CommandResult publicText = RunCommand("openssl pkey -pubin -inform DER -in " + files.publicKey + " -text -noout");
        ASSERT_EQ(publicText.status, 0) << publicText.output;
        for (const std::string& shown : {text.output, publicText.output}) {
            // OpenSSL prints "ASN1 OID" for a curve stored by name and the field type for one
            // given by its parameters.
            EXPECT_EQ(shown.find("ASN1 OID"), std::string::npos) << shown;
            if (name != "RSA 1024") {
                EXPECT_NE(shown.find("Field Type: prime-field"), std::string::npos) << shown;
            } else {
                // Matches both outputs, as the private text says "publicExponent: 17 (0x11)" and
                // the public one "Exponent: 17 (0x11)".
                EXPECT_NE(shown.find("Exponent: 17 (0x11)"), std::string::npos) << shown;
            }
        }
    }
}

TEST(OpenSslInterop, OpenSslVerifiesOurSignatures)
{
    TemporaryDirectory dir;
    const std::string messageFile = dir / "message.bin";
    ASSERT_TRUE(WriteWholeFile(Message, messageFile));
    for (const AlgorithmOptions& a : Algorithms) {
        SCOPED_TRACE(AlgorithmName(a.algorithm));
        std::ostringstream trace;
        const ByteString signature = keytest::SignerFor(trace, a.algorithm, KeyFor(a.algorithm)).Sign(Message);
        // Our ECDSA signatures are r || s, while OpenSSL expects DER. RSA signatures have the same
        // form on both sides.
        const ByteString openSslSignature = IsEcdsaAlgorithm(a.algorithm) ? PlainToDer(signature) : signature;
        const std::string signatureFile = dir / "signature.bin";
        ASSERT_TRUE(WriteWholeFile(openSslSignature, signatureFile));

        // Ends in the -signature option, so the signature file and then the message file can be
        // appended for each run.
        const std::string verify = std::string("openssl dgst -") + a.digest + " -keyform DER -verify "
                                   + KeyFor(a.algorithm).publicKey + " " + a.options + " -signature ";
        const CommandResult good = RunCommand(verify + signatureFile + " " + messageFile);
        EXPECT_EQ(good.status, 0) << good.output;
        EXPECT_NE(good.output.find("Verified OK"), std::string::npos) << good.output;

        ByteString changed = Message;
        // Turns 5F into 5E. The same command has just succeeded with the true message, so a
        // failure now is down to the changed bit.
        changed[3] ^= 0x01;
        ASSERT_TRUE(WriteWholeFile(changed, dir / "changed.bin"));
        EXPECT_NE(RunCommand(verify + signatureFile + " " + (dir / "changed.bin")).status, 0);
    }
}

// OpenSSL insists on a salt as long as the hash when told "digest"; a PSS signature with
// another salt length fails there, so this pins the salt length of our PSS signatures.
TEST(OpenSslInterop, PssSaltIsAsLongAsTheHash)
{
    TemporaryDirectory dir;
    const std::string messageFile = dir / "message.bin";
    ASSERT_TRUE(WriteWholeFile(Message, messageFile));
    // The other salt length is the hash length of the opposite row: 32 bytes for SHA-1, whose hash
    // has 20, and 20 for SHA-256, whose hash has 32.
    const struct {
        SignatureAlgorithm algorithm;
        const char* digest;
        const char* otherSaltLength;
    } cases[] = {{SignatureAlgorithm::RsaPssSha1, "sha1", "32"}, {SignatureAlgorithm::RsaPssSha256, "sha256", "20"}};
    for (const auto& c : cases) {
        std::ostringstream trace;
        const ByteString signature = keytest::SignerFor(trace, c.algorithm, KeyFor(c.algorithm)).Sign(Message);
        ASSERT_TRUE(WriteWholeFile(signature, dir / "signature.bin"));
        // The salt length option is left open at the end, so the two runs differ in nothing but
        // that value.
        const std::string verify = std::string("openssl dgst -") + c.digest + " -keyform DER -verify "
                                   + KeyFor(c.algorithm).publicKey + " -sigopt rsa_padding_mode:pss -sigopt rsa_mgf1_md:"
                                   + c.digest + " -signature " + (dir / "signature.bin") + " -sigopt rsa_pss_saltlen:";
        const CommandResult digest = RunCommand(verify + "digest " + messageFile);
        EXPECT_EQ(digest.status, 0) << digest.output;
        EXPECT_NE(RunCommand(verify + c.otherSaltLength + " " + messageFile).status, 0);
    }
}

TEST(OpenSslInterop, OurVerifyAcceptsOpenSslSignaturesWithOurKeys)
{
    TemporaryDirectory dir;
    const std::string messageFile = dir / "message.bin";
    ASSERT_TRUE(WriteWholeFile(Message, messageFile));
    for (const AlgorithmOptions& a : Algorithms) {
        SCOPED_TRACE(AlgorithmName(a.algorithm));
        const keytest::KeyPairFiles& files = KeyFor(a.algorithm);
        const std::string signatureFile = dir / "signature.bin";
        const CommandResult signing = RunCommand(std::string("openssl dgst -") + a.digest + " -keyform DER -sign "
                                          + files.privateKey + " " + a.options + " -out " + signatureFile + " "
                                          + messageFile);
        ASSERT_EQ(signing.status, 0) << signing.output;
        ByteString signature = ReadBytes(signatureFile);
        // OpenSSL writes DER, and our holder takes r || s with 32 bytes for each number on this
        // curve.
        if (IsEcdsaAlgorithm(a.algorithm))
            signature = DerToPlain(signature, 32);
        keytest::ExpectVerifiesOnlyMessage(a.algorithm, files, Message, signature);
    }
}

// A public key file that OpenSSL writes with a named curve is read like our own files.
TEST(OpenSslInterop, NamedCurveKeyFromOpenSslGivesExplicitParameters)
{
    TemporaryDirectory dir;
    const std::string privateKey = dir / "named.pkcs8";
    const std::string publicKey = dir / "named.pub";
    const std::string traditional = dir / "named.der";
    // OpenSSL creates the key, rewrites it as unencrypted PKCS#8 and derives the public file from
    // that. Each step reads the file of the one before, so a failure ends the test at once.
    ASSERT_EQ(RunCommand("openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:brainpoolP256r1 -outform DER -out "
                         + traditional).status,
              0);
    ASSERT_EQ(RunCommand("openssl pkcs8 -topk8 -nocrypt -inform DER -in " + traditional + " -outform DER -out "
                         + privateKey).status,
              0);
    ASSERT_EQ(RunCommand("openssl pkey -inform DER -in " + privateKey + " -pubout -outform DER -out " + publicKey).status, 0);

    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.SetAlgorithm(SignatureAlgorithm::EcdsaSha256);
    // Makes the encoding below carry the curve, which the second holder has no other source for.
    holder.SetWithDomainParameters(true);
    ASSERT_TRUE(holder.LoadPublicKeyFile(publicKey));
    EXPECT_EQ(IdentifyCurve(holder.GetDomainParameters()), 20);
    std::ostringstream decodeTrace;
    CCVPubKeyHolder decoded(decodeTrace);
    // This holder is given nothing but the encoded bytes, so finding curve 20 again shows that the
    // parameters survived the round trip.
    decoded.Decode(holder.Encode());
    EXPECT_EQ(IdentifyCurve(decoded.GetDomainParameters()), 20);

    // And its private key signs in our holder.
    const ByteString signature =
        keytest::SignerFor(trace, SignatureAlgorithm::EcdsaSha256, {privateKey, publicKey}).Sign(Message);
    // Checks with the decoded holder, so the public point must have come through the encoding
    // intact as well.
    EXPECT_TRUE(decoded.Verify(Message, signature));
}

// Our key files as OpenSSL rewrites them sign in our holder; another key in armour, or
// armour with something after it, is no key of the pair.
TEST(OpenSslInterop, KeyFilesInOpenSslsFormsSign)
{
    TemporaryDirectory dir;
    const std::string rsa = " -inform DER -in " + SharedKeys::Instance().Rsa(1024).privateKey;
    const std::string ec = " -inform DER -in " + SharedKeys::Instance().Ec(20).privateKey;
    const struct {
        const char* form;
        SignatureAlgorithm algorithm;
        // Ends in an -out option or a shell redirection, so that the file name can simply be
        // appended.
        std::string openssl; // writes the file named last
        // False means that signing must throw, not that loading fails.
        bool signs;
    } cases[] = {
        {"RSA PKCS#8 PEM", SignatureAlgorithm::RsaV15Sha256, "openssl pkey" + rsa + " -out", true},
        {"EC PKCS#8 PEM with CRLF", SignatureAlgorithm::EcdsaSha256,
         "openssl pkey" + ec + " | sed 's/$/\\r/' > ", true},
        {"EC SEC 1 DER", SignatureAlgorithm::EcdsaSha256, "openssl ec" + ec + " -outform DER -out", true},
        {"EC SEC 1 PEM, explicit parameters", SignatureAlgorithm::EcdsaSha256,
         "openssl ec" + ec + " -param_enc explicit -out", true},
        {"EC PKCS#8 PEM, then more text", SignatureAlgorithm::EcdsaSha256,
         "(openssl pkey" + ec + " && echo more) >", false},
        {"EC PKCS#8 PEM, encrypted", SignatureAlgorithm::EcdsaSha256,
         "openssl pkcs8 -topk8" + ec + " -passout pass:secret -out", false},
    };
    for (const auto& c : cases) {
        const std::string file = dir / "key";
        // The parentheses keep a pipeline or a redirection in the command together as one unit.
        ASSERT_EQ(RunCommand("(" + c.openssl + " " + file + ") 2>/dev/null").status, 0) << c.form;
        std::ostringstream trace;
        CCVSignKeyHolder signer(trace);
        signer.SetAlgorithm(c.algorithm);
        // Loading succeeds for every form, even the refused ones; whether the content is usable
        // shows only when Sign is called.
        ASSERT_TRUE(signer.LoadPrivateKeyFile(file)) << c.form;
        if (!c.signs) {
            EXPECT_THROW(signer.Sign(Message), CryptoPP::Exception) << c.form;
            continue;
        }
        // The check uses the public file of the shared pair, so the rewritten file must still hold
        // the very same private key.
        keytest::ExpectVerifiesOnlyMessage(c.algorithm, KeyFor(c.algorithm), Message, signer.Sign(Message));
    }
}

} // namespace
