#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "files/WholeFile.h"
#include "errors/ExceptionTmpl.h"
#include "keys/CVPubKeyHolder.h"
#include "keys/CVSignKeyHolder.h"
#include "keys/Pkcs11Module.h"
#include "keys/Pkcs11Uri.h"
#include "keys/TokenKeys.h"
#include "keys/TokenSession.h"
#include "support/SoftHsmToken.h"
#include "support/TemporaryDirectory.h"

using halvern::CTokenException;

namespace {

struct UriCase {
    const char* text;
    const char* token;
    const char* object;
    // The expected id in upper-case hex, since an id may hold unprintable bytes; empty when the
    // URI gives none.
    const char* idHex;
};

TEST(Pkcs11Uri, ReadsTokenObjectAndIdWithPercentEncoding)
{
    // Covers attributes in either order, an attribute that is passed over (type), a query part
    // after '?', and hex digits in both cases. In the last row %3B must be decoded after the split
    // at ';', or the token name would break apart.
    const UriCase cases[] = {
        {"pkcs11:token=CVCA;object=DECVCATEST1", "CVCA", "DECVCATEST1", ""},
        {"pkcs11:object=DE%20DV;token=My%20Token;type=private", "My Token", "DE DV", ""},
        {"pkcs11:token=T;id=%01%AB", "T", "", "01AB"},
        {"pkcs11:token=T;object=K?module-path=/usr/lib/x.so", "T", "K", ""},
        {"pkcs11:token=%3Bsemi%25;object=a%3db", ";semi%", "a=b", ""},
    };
    for (const UriCase& c : cases) {
        const Pkcs11Uri uri = ParsePkcs11Uri(c.text);
        EXPECT_EQ(uri.token, c.token) << c.text;
        EXPECT_EQ(uri.object, c.object) << c.text;
        EXPECT_EQ(uri.id.ToHex(), c.idHex) << c.text;
    }
}

TEST(Pkcs11Uri, WrittenUriReadsBack)
{
    // The names contain the URI's own separators, and the id starts with a zero byte, which must
    // not end it early.
    const Pkcs11Uri written{"Token;1 %", "DE/CVCA?1", ByteString{0x00, 0x41, 0xFF}};
    const std::string text = FormatPkcs11Uri(written);
    // The search starts at 7, just past "pkcs11:". Had the ';' in the token name been written as
    // it is, it would be found before the first '%' and the two positions would differ.
    EXPECT_EQ(text.find_first_of(" ;?%", 7), text.find('%'));
    const Pkcs11Uri read = ParsePkcs11Uri(text);
    EXPECT_EQ(read.token, written.token);
    EXPECT_EQ(read.object, written.object);
    EXPECT_EQ(read.id, written.id);
}

TEST(Pkcs11Uri, RefusesBrokenReferencesWithoutShowingAPin)
{
    const char* broken[] = {
        "file.pkcs8", "pkcs11:object=K", "pkcs11:token=T", "pkcs11:token=T;object=%4", "pkcs11:token=T;object=%zz",
        "pkcs11:token=T;object", "pkcs11:token=T;object=K;token=U", "pkcs11:token=T;object=K;object=K",
    };
    for (const char* text : broken)
        EXPECT_THROW(ParsePkcs11Uri(text), CTokenException) << text;
    EXPECT_TRUE(IsPkcs11Uri("pkcs11:token=T;object=K"));
    EXPECT_FALSE(IsPkcs11Uri("/home/ca/pkcs11:token.pkcs8"));
}

// A PIN anywhere in a key reference is refused, and the refusal does not repeat it.
TEST(Pkcs11Uri, RefusesAPinInThePathOrTheQuery)
{
    const char* withPin[] = {
        "pkcs11:token=T;object=K?pin-value=secret1234",
        "pkcs11:token=T;object=K?module-path=/usr/lib/x.so&pin-value=secret1234",
        "pkcs11:token=T;object=K;pin-value=secret1234",
        "pkcs11:pin-value=secret1234;token=T;object=K",
        "pkcs11:token=T;object=K;PIN-Value=secret1234",
        "pkcs11:token=T;pin-value=secret1234",
        "pkcs11:token=T;object=K;pin-value=secret1234?pin-value=secret1234",
    };
    for (const char* text : withPin) {
        EXPECT_TRUE(Pkcs11UriHoldsPin(text)) << text;
        try {
            ParsePkcs11Uri(text);
            ADD_FAILURE() << "a PIN in the reference was taken: " << text;
        } catch (const CTokenException& e) {
            const std::string message = e.GetMessage(halvern::LanguageEnglish);
            EXPECT_EQ(e.GetCode(), 10) << text;
            EXPECT_NE(message.find("pin-value"), std::string::npos) << message;
            EXPECT_EQ(message.find("secret1234"), std::string::npos) << message;
            EXPECT_EQ(e.GetMessage(halvern::LanguageGerman).find("secret1234"), std::string::npos) << text;
        }
    }
    for (const char* text : {"pkcs11:token=T;object=K?pin-source=file:/pin.txt", "pkcs11:token=T;object=pin-value",
                             "pin-value=1234.pkcs8"})
        EXPECT_FALSE(Pkcs11UriHoldsPin(text)) << text;
}

// One key, one stored text: attribute order token, object, id; percent-escapes only where
// RFC 7512 needs them, with upper-case digits; every byte of an id escaped; other
// attributes and the query dropped.
TEST(Pkcs11Uri, NormalizedFormIsOneTextPerKey)
{
    const std::pair<const char*, const char*> cases[] = {
        {"pkcs11:token=CVCA;object=DECVCATEST1", "pkcs11:token=CVCA;object=DECVCATEST1"},
        {"pkcs11:object=DE%20DV;token=My%20Token;type=private", "pkcs11:token=My%20Token;object=DE%20DV"},
        {"pkcs11:token=%4Bestrum%2d%43A;object=K?module-path=/usr/lib/x.so", "pkcs11:token=Kestrum-CA;object=K"},
        {"pkcs11:id=%0a%ff%41;token=T", "pkcs11:token=T;id=%0A%FF%41"},
        {"pkcs11:manufacturer=SoftHSM%20project;token=T;serial=1234;object=a%3bb;id=%01",
         "pkcs11:token=T;object=a%3Bb;id=%01"},
        {"pkcs11:token=A B;object=x/y%25", "pkcs11:token=A%20B;object=x%2Fy%25"},
    };
    for (const auto& [text, normalized] : cases) {
        EXPECT_EQ(NormalizedPkcs11Uri(text), normalized) << text;
        EXPECT_EQ(NormalizedPkcs11Uri(normalized), normalized) << normalized;
    }
}

std::string Uri(const std::string& token, const std::string& object)
{
    return FormatPkcs11Uri({token, object, ByteString()});
}

// Gives the same PIN to every question and counts the questions in asked, which must outlive the
// returned callback.
PinQuestion Answer(const std::string& pin, int* asked = nullptr)
{
    return [pin, asked](const std::string&) -> std::optional<Pin> {
        if (asked)
            ++*asked;
        // The captured pin is const inside the lambda, so Pin is built from a fresh, modifiable
        // copy on each call.
        std::string text = pin;
        return Pin(text);
    };
}

// The token's signature, verified by the holder itself and then by a public key holder
// with the public key the token gave, as a certificate's issuer key would verify it.
void ExpectTokenSignatureVerifies(const TokenKey& key, SignatureAlgorithm algorithm, const std::string& what)
{
    const ByteString message(std::string("7F4E certificate body for ") + what);
    std::ostringstream trace;
    CCVSignKeyHolder signer(trace);
    signer.SetAlgorithm(algorithm);
    // The empty deleter makes this a borrowed pointer: key belongs to the caller and must outlive
    // signer.
    std::shared_ptr<const TokenKey> shared(&key, [](const TokenKey*) {});
    signer.UseTokenKey(shared);
    const ByteString signature = signer.Sign(message);

    TemporaryDirectory folder;
    // The verifier takes its key from a file, so the public key travels through one in a folder
    // that lives until the function ends.
    ASSERT_TRUE(WriteWholeFile(key.PublicKey().info, folder / "key.pub"));
    CCVPubKeyHolder verifier(trace);
    verifier.SetAlgorithm(algorithm);
    ASSERT_TRUE(verifier.LoadPublicKeyFile(folder / "key.pub"));
    EXPECT_TRUE(verifier.Verify(message, signature)) << what;
    ByteString changed = message;
    changed[0] ^= 1;
    EXPECT_FALSE(verifier.Verify(changed, signature)) << what;
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty token and may
// reuse key labels.
class TokenKeysTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a token.
    void SetUp() override { ASSERT_TRUE(m_token.Ready()) << "softhsm2-util could not make a token"; }

    TokenKeys Keys(const std::string& pin = SoftHsmToken::UserPin) const
    {
        return TokenKeys(SoftHsmToken::Module, Answer(pin));
    }

    // The code of the token exception that run raises; 0 when it raises none.
    template <typename Run>
    static int CodeOf(Run run)
    {
        // Only CTokenException is turned into a code; another exception passes through and fails
        // the test.
        try {
            run();
        } catch (const CTokenException& e) {
            return e.GetCode();
        }
        return 0;
    }

    // The space in the label means that each URI built from it needs percent-encoding.
    SoftHsmToken m_token{"Kestrum Test"};
};

struct GenerateCase {
    SignatureAlgorithm algorithm;
    const char* keySize;
    // For ECDSA this is r and s side by side, each as wide as the curve's field: P-521 needs 66
    // bytes for 521 bits, so 132. For RSA it is the modulus length, 2048 / 8 = 256.
    std::size_t signatureBytes;
};

TEST_F(TokenKeysTest, KeysMadeOnTheTokenSignWhatOurVerifiersAccept)
{
    const GenerateCase cases[] = {
        {SignatureAlgorithm::EcdsaSha256, "Brainpool P256R1", 64},
        {SignatureAlgorithm::EcdsaSha224, "Brainpool P224R1", 56},
        {SignatureAlgorithm::EcdsaSha1, "Brainpool P192R1", 48},
        {SignatureAlgorithm::EcdsaSha384, "NIST P-384", 96},
        {SignatureAlgorithm::EcdsaSha512, "NIST P-521", 132},
        {SignatureAlgorithm::RsaV15Sha1, "1024", 128},
        {SignatureAlgorithm::RsaV15Sha256, "2048", 256},
        {SignatureAlgorithm::RsaPssSha1, "1024", 128},
        {SignatureAlgorithm::RsaPssSha256, "2048", 256},
        {SignatureAlgorithm::RsaPssSha512, "2048", 256},
    };
    TokenKeys keys = Keys();
    int n = 0;
    for (const GenerateCase& c : cases) {
        const std::string what = AlgorithmName(c.algorithm) + " " + c.keySize;
        // Each key gets its own label, because Generate refuses one that is already taken.
        const std::string object = "KEY" + std::to_string(++n);
        const std::shared_ptr<const TokenKey> key = keys.Generate(Uri(m_token.Label(), object), c.algorithm, c.keySize);
        ExpectTokenSignatureVerifies(*key, c.algorithm, what);
        std::ostringstream trace;
        CCVSignKeyHolder signer(trace);
        signer.SetAlgorithm(c.algorithm);
        signer.UseTokenKey(key);
        // An exact length also rules out DER-encoded ECDSA signatures, whose size varies with the
        // values of r and s.
        EXPECT_EQ(signer.Sign(ByteString(what)).size(), c.signatureBytes) << what;
    }
}

struct AttributeCase {
    CK_OBJECT_CLASS objectClass;
    CK_ATTRIBUTE_TYPE type;
    const char* name;
    CK_ULONG expected;
};

// The key pairs we make sign and verify only, whatever the token's defaults: SoftHSM2 would
// let a key decrypt, unwrap and derive. Read back through the PKCS#11 API.
TEST_F(TokenKeysTest, KeyPairsMadeOnTheTokenMaySignAndVerifyOnly)
{
    const AttributeCase attributes[] = {
        {CKO_PRIVATE_KEY, CKA_SIGN, "CKA_SIGN", CK_TRUE},
        {CKO_PRIVATE_KEY, CKA_DECRYPT, "CKA_DECRYPT", CK_FALSE},
        {CKO_PRIVATE_KEY, CKA_UNWRAP, "CKA_UNWRAP", CK_FALSE},
        {CKO_PRIVATE_KEY, CKA_DERIVE, "CKA_DERIVE", CK_FALSE},
        {CKO_PRIVATE_KEY, CKA_SIGN_RECOVER, "CKA_SIGN_RECOVER", CK_FALSE},
        {CKO_PRIVATE_KEY, CKA_SENSITIVE, "CKA_SENSITIVE", CK_TRUE},
        {CKO_PRIVATE_KEY, CKA_EXTRACTABLE, "CKA_EXTRACTABLE", CK_FALSE},
        {CKO_PRIVATE_KEY, CKA_TOKEN, "CKA_TOKEN", CK_TRUE},
        {CKO_PUBLIC_KEY, CKA_VERIFY, "CKA_VERIFY", CK_TRUE},
        {CKO_PUBLIC_KEY, CKA_ENCRYPT, "CKA_ENCRYPT", CK_FALSE},
        {CKO_PUBLIC_KEY, CKA_WRAP, "CKA_WRAP", CK_FALSE},
        {CKO_PUBLIC_KEY, CKA_VERIFY_RECOVER, "CKA_VERIFY_RECOVER", CK_FALSE},
    };
    const GenerateCase keys[] = {
        {SignatureAlgorithm::EcdsaSha256, "Brainpool P256R1", 64},
        {SignatureAlgorithm::RsaPssSha256, "2048", 256},
    };
    for (const GenerateCase& key : keys)
        Keys().Generate(Uri(m_token.Label(), std::string("KEY ") + key.keySize), key.algorithm, key.keySize);
    TokenSession session(LoadPkcs11Module(SoftHsmToken::Module), m_token.Label());
    std::string pin = SoftHsmToken::UserPin;
    session.Login(Pin(pin));
    for (const GenerateCase& key : keys) {
        const std::string uri = Uri(m_token.Label(), std::string("KEY ") + key.keySize);
        for (const AttributeCase& attribute : attributes) {
            const std::vector<CK_OBJECT_HANDLE> found = session.FindObjects(attribute.objectClass, ParsePkcs11Uri(uri));
            ASSERT_EQ(found.size(), 1u) << uri;
            EXPECT_EQ(session.Number(found[0], attribute.type), attribute.expected) << key.keySize << ' ' << attribute.name;
        }
        const std::vector<CK_OBJECT_HANDLE> privateKey = session.FindObjects(CKO_PRIVATE_KEY, ParsePkcs11Uri(uri));
        EXPECT_FALSE(session.Attribute(privateKey.at(0), CKA_VALUE).has_value()) << key.keySize;
    }
}

TEST_F(TokenKeysTest, KeyOpenedLaterByItsUriGivesTheSamePublicKeyAndOnePinQuestion)
{
    const std::string uri = Uri(m_token.Label(), "DEDV000001");
    // Generation uses a separate TokenKeys with its own callback, so its PIN question is not
    // counted in asked.
    const ByteString made = Keys().Generate(uri, SignatureAlgorithm::RsaPssSha256, "2048")->PublicKey().info;
    int asked = 0;
    TokenKeys keys(SoftHsmToken::Module, Answer(SoftHsmToken::UserPin, &asked));
    const std::shared_ptr<const TokenKey> opened = keys.Open(uri, SignatureAlgorithm::RsaPssSha256);
    // The second Open adds an id spelled with the label's characters; it must succeed as well, and
    // without a second PIN question.
    keys.Open(uri + ";id=DEDV000001", SignatureAlgorithm::RsaPssSha256);
    EXPECT_EQ(opened->PublicKey().info, made);
    EXPECT_EQ(asked, 1);
    ExpectTokenSignatureVerifies(*opened, SignatureAlgorithm::RsaPssSha256, "reopened");
}

// What SoftHSM2 makes of each catalogue curve: a key that signs and verifies, or the clear
// refusal that the token cannot make it.
TEST_F(TokenKeysTest, EveryCatalogueCurveEitherSignsOrIsRefusedClearly)
{
    TokenKeys keys = Keys();
    std::string refused;
    // Curve ids start at 1 and LastCurveId is itself a valid one, so both ends are included.
    for (CurveId curve = 1; curve <= LastCurveId; ++curve) {
        const std::string name = CurveNameFromId(curve);
        try {
            const auto key = keys.Generate(Uri(m_token.Label(), "CURVE" + std::to_string(curve)),
                                           SignatureAlgorithm::EcdsaSha1, name);
            ExpectTokenSignatureVerifies(*key, SignatureAlgorithm::EcdsaSha1, name);
        } catch (const CTokenException& e) {
            // A refusal passes only with code 19. A different code marks the test as failed, but
            // the loop goes on to the remaining curves.
            EXPECT_EQ(e.GetCode(), 19) << name << ": " << e.GetMessage(halvern::LanguageEnglish);
            refused += " " + name;
        }
    }
    // The list is printed and not compared, because the curves on offer depend on the installed
    // SoftHSM2.
    std::cout << "Curves the token refused:" << (refused.empty() ? " none" : refused) << std::endl;
}

TEST_F(TokenKeysTest, RefusalsNameWhatWentWrong)
{
    const std::string label = m_token.Label();
    const std::string existing = Uri(label, "DECVCA00001");
    // The key must exist first, so that the wrong PIN, the wrong algorithm and the repeated label
    // below are each the only thing amiss.
    Keys().Generate(existing, SignatureAlgorithm::EcdsaSha256, "Brainpool P256R1");

    // SoftHSM2 sets CKF_USER_PIN_COUNT_LOW from the first wrong PIN on and never locks.
    EXPECT_EQ(CodeOf([&] { Keys("wrong-pin").Open(existing, SignatureAlgorithm::EcdsaSha256); }), 13);
    EXPECT_EQ(CodeOf([&] { Keys().Open(Uri("No Such Token", "K"), SignatureAlgorithm::EcdsaSha256); }), 11);
    EXPECT_EQ(CodeOf([&] { Keys().Open(Uri(label, "MISSING"), SignatureAlgorithm::EcdsaSha256); }), 16);
    // The stored key is an EC key, so opening it for an RSA algorithm gives code 21, unlike the 16
    // for a label that is not there.
    EXPECT_EQ(CodeOf([&] { Keys().Open(existing, SignatureAlgorithm::RsaV15Sha256); }), 21);
    EXPECT_EQ(CodeOf([&] { Keys().Generate(existing, SignatureAlgorithm::EcdsaSha256, "Brainpool P256R1"); }), 20);
    EXPECT_EQ(CodeOf([&] {
                  // An empty optional stands for a PIN question that got no answer, which has a
                  // code apart from that of a wrong PIN.
                  TokenKeys(SoftHsmToken::Module, [](const std::string&) { return std::optional<Pin>(); })
                      .Open(existing, SignatureAlgorithm::EcdsaSha256);
              }),
              23);
    // The module cannot be loaded from this path, so the call ends with code 9 whatever PIN the
    // callback would give.
    EXPECT_EQ(CodeOf([&] { TokenKeys("/nonexistent/module.so", Answer("x")).Open(existing, SignatureAlgorithm::EcdsaSha256); }),
              9);
}

TEST_F(TokenKeysTest, WrongPinMessageNamesTheTokenButNotThePin)
{
    try {
        Keys("9999-guess").Open(Uri(m_token.Label(), "K"), SignatureAlgorithm::EcdsaSha256);
        FAIL() << "a wrong PIN was taken";
    } catch (const CTokenException& e) {
        const std::string text = e.GetMessage(halvern::LanguageEnglish);
        // The label tells the user which token turned the PIN down; the PIN itself must stay out
        // of text that may end up on a screen or in a log.
        EXPECT_NE(text.find(m_token.Label()), std::string::npos) << text;
        EXPECT_EQ(text.find("9999-guess"), std::string::npos) << text;
    }
}

// Removes the public key objects with the label from the token, as another program could.
void DestroyPublicKeys(const std::string& tokenLabel, const std::string& object)
{
    const std::shared_ptr<Pkcs11Module> module = LoadPkcs11Module(SoftHsmToken::Module);
    CK_FUNCTION_LIST& f = module->Functions();
    std::vector<CK_SLOT_ID> slots(16);
    CK_ULONG count = slots.size();
    ASSERT_EQ(f.C_GetSlotList(CK_TRUE, slots.data(), &count), CKR_OK);
    std::string padded = tokenLabel;
    padded.resize(32, ' ');
    CK_SESSION_HANDLE session = 0;
    for (CK_ULONG i = 0; i < count && session == 0; ++i) {
        CK_TOKEN_INFO info{};
        if (f.C_GetTokenInfo(slots[i], &info) == CKR_OK && std::string(reinterpret_cast<char*>(info.label), 32) == padded) {
            ASSERT_EQ(f.C_OpenSession(slots[i], CKF_SERIAL_SESSION | CKF_RW_SESSION, nullptr, nullptr, &session), CKR_OK);
        }
    }
    ASSERT_NE(session, 0u) << tokenLabel;
    std::string pin = SoftHsmToken::UserPin;
    ASSERT_EQ(f.C_Login(session, CKU_USER, reinterpret_cast<CK_UTF8CHAR*>(pin.data()), pin.size()), CKR_OK);
    CK_OBJECT_CLASS publicKey = CKO_PUBLIC_KEY;
    std::string label = object;
    CK_ATTRIBUTE search[] = {{CKA_CLASS, &publicKey, sizeof publicKey}, {CKA_LABEL, label.data(), label.size()}};
    CK_OBJECT_HANDLE found[4];
    ASSERT_EQ(f.C_FindObjectsInit(session, search, 2), CKR_OK);
    ASSERT_EQ(f.C_FindObjects(session, found, 4, &count), CKR_OK);
    f.C_FindObjectsFinal(session);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(f.C_DestroyObject(session, found[0]), CKR_OK);
    f.C_Logout(session);
    f.C_CloseSession(session);
}

TEST_F(TokenKeysTest, MissingPublicKeyObjectIsNamedAsSuch)
{
    const std::string uri = Uri(m_token.Label(), "DEDV000001");
    Keys().Generate(uri, SignatureAlgorithm::EcdsaSha256, "Brainpool P256R1");
    DestroyPublicKeys(m_token.Label(), "DEDV000001");
    try {
        Keys().Open(uri, SignatureAlgorithm::EcdsaSha256);
        FAIL() << "a key without its public point was opened";
    } catch (const CTokenException& e) {
        EXPECT_EQ(e.GetCode(), 24);
        EXPECT_EQ(e.GetMessage(halvern::LanguageEnglish),
                  "The token " + m_token.Label() + " holds the private key DEDV000001 but not its public key object.");
    }
}

TEST_F(TokenKeysTest, KeyWithoutTheSignUsageIsRefused)
{
    ASSERT_EQ(m_token.MakeKeyThatCannotSign("NOSIGN"), CKR_OK);
    // The refusal has to come from Open, before anything is signed: the key is there under the
    // right label, but its CKA_SIGN is false.
    EXPECT_EQ(CodeOf([&] { Keys().Open(Uri(m_token.Label(), "NOSIGN"), SignatureAlgorithm::EcdsaSha256); }), 17);
}

// A removed key pair is gone with both its objects, so that its label takes a new key; a
// key the token refuses to destroy raises the refusal naming the key.
TEST_F(TokenKeysTest, RemovedKeysAreGoneAndARefusalNamesTheKey)
{
    const std::string uri = Uri(m_token.Label(), "DEDV000001");
    TokenKeys keys = Keys();
    keys.Generate(uri, SignatureAlgorithm::EcdsaSha256, "Brainpool P256R1");
    keys.Remove(uri);
    EXPECT_EQ(CodeOf([&] { Keys().Open(uri, SignatureAlgorithm::EcdsaSha256); }), 16);
    EXPECT_NO_THROW(Keys().Generate(uri, SignatureAlgorithm::EcdsaSha256, "Brainpool P256R1"));

    ASSERT_EQ(m_token.MakeKeyThatCannotBeRemoved("KEPT"), CKR_OK);
    try {
        Keys().Remove(Uri(m_token.Label(), "KEPT"));
        FAIL() << "the token removed a key it may not destroy";
    } catch (const CTokenException& e) {
        EXPECT_EQ(e.GetCode(), 22);
        EXPECT_NE(e.GetMessage(halvern::LanguageEnglish).find("refused to remove the key KEPT"), std::string::npos)
            << e.GetMessage(halvern::LanguageEnglish);
    }
    EXPECT_NO_THROW(Keys().Open(Uri(m_token.Label(), "KEPT"), SignatureAlgorithm::EcdsaSha256));
}

TEST(TokenMechanismRefusal, TokenWithoutPssRefusesPssKeysBeforeMakingThem)
{
    // This mechanism list leaves RSA key generation and PKCS #1 v1.5 signing but no PSS. The
    // fixture's token allows everything, so this test makes its own.
    SoftHsmToken token("No PSS", "CKM_RSA_PKCS_KEY_PAIR_GEN,CKM_RSA_PKCS");
    ASSERT_TRUE(token.Ready());
    TokenKeys keys(SoftHsmToken::Module, Answer(SoftHsmToken::UserPin));
    try {
        keys.Generate(Uri(token.Label(), "DEDV000001"), SignatureAlgorithm::RsaPssSha256, "2048");
        FAIL() << "the token made a key it cannot use";
    } catch (const CTokenException& e) {
        EXPECT_EQ(e.GetCode(), 18);
        EXPECT_NE(e.GetMessage(halvern::LanguageEnglish).find("CKM_RSA_PKCS_PSS"), std::string::npos);
    }
    // The same label is used again on purpose. Had the refused PSS call left a key behind, this
    // one would fail with code 20 for a label already taken.
    EXPECT_NO_THROW(keys.Generate(Uri(token.Label(), "DEDV000001"), SignatureAlgorithm::RsaV15Sha256, "2048"));
}

} // namespace
