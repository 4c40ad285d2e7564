#include <sstream>

#include <gtest/gtest.h>

#include "errors/ExceptionTmpl.h"
#include "keys/CVPubKeyHolder.h"
#include "keys/CVSignKeyHolder.h"
#include "KeyTestSupport.h"

using keytest::SharedKeys;

namespace {

const ByteString Message = ByteString::FromHex("7F4E 05 5F29 01 00 42");

struct SchemeCase {
    SignatureAlgorithm algorithm;
    bool rsa;
    CurveId curve;
    std::size_t signatureLength;
};

class SignAndVerify : public ::testing::TestWithParam<SchemeCase> {};

TEST_P(SignAndVerify, SignatureHasSchemeLengthAndVerifies)
{
    const SchemeCase c = GetParam();
    const keytest::KeyPairFiles& files = c.rsa ? SharedKeys::Instance().Rsa(1024) : SharedKeys::Instance().Ec(c.curve);
    std::ostringstream trace;
    CCVSignKeyHolder signer(trace);
    signer.SetAlgorithm(c.algorithm);
    ASSERT_TRUE(signer.LoadPrivateKeyFile(files.privateKey));
    const ByteString signature = signer.Sign(Message);
    EXPECT_EQ(signature.size(), c.signatureLength);

    CCVPubKeyHolder verifier(trace);
    verifier.SetAlgorithm(c.algorithm);
    ASSERT_TRUE(verifier.LoadPublicKeyFile(files.publicKey));
    EXPECT_TRUE(verifier.Verify(Message, signature));
    ByteString changed = Message;
    changed[0] ^= 1;
    EXPECT_FALSE(verifier.Verify(changed, signature));
}

INSTANTIATE_TEST_SUITE_P(AllSchemes, SignAndVerify,
                         ::testing::Values(SchemeCase{1, true, 0, 128}, SchemeCase{2, true, 0, 128},
                                           SchemeCase{3, true, 0, 128}, SchemeCase{4, true, 0, 128},
                                           SchemeCase{5, false, 18, 56}, SchemeCase{6, false, 18, 56},
                                           SchemeCase{7, false, 20, 64}));

} // namespace
