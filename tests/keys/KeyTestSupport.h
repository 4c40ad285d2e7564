#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "bytes/ByteString.h"
#include "keys/CVPubKeyHolder.h"
#include "keys/CVSignKeyHolder.h"
#include "keys/Catalogue.h"
#include "keys/KeyGeneration.h"
#include "keys/RandomGenerator.h"
#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

namespace keytest {

struct KeyPairFiles {
    std::string privateKey;
    std::string publicKey;
};

// Key pairs generated once per test process and shared by the tests that only read them.
class SharedKeys {
public:
    static SharedKeys& Instance()
    {
        static SharedKeys keys;
        return keys;
    }

    const KeyPairFiles& Rsa(int bits, int variant = 0)
    {
        return Pair("rsa" + std::to_string(bits) + "_" + std::to_string(variant), [&](const KeyPairFiles& files) {
            GenerateRsaKeyPair(m_random, files.privateKey, files.publicKey, bits);
        });
    }

    const KeyPairFiles& Ec(CurveId curve, int variant = 0)
    {
        return Pair(StandardCurveName(curve) + "_" + std::to_string(variant), [&](const KeyPairFiles& files) {
            GenerateEcKeyPair(m_random, files.privateKey, files.publicKey, curve);
        });
    }

    RandomGenerator& Random() { return m_random; }

private:
    SharedKeys() = default;

    template <typename Generate>
    const KeyPairFiles& Pair(const std::string& name, Generate generate)
    {
        auto found = m_pairs.find(name);
        if (found == m_pairs.end()) {
            const KeyPairFiles files{m_dir / name + ".pkcs8", m_dir / name + ".pub"};
            generate(files);
            found = m_pairs.emplace(name, files).first;
        }
        return found->second;
    }

    TemporaryDirectory m_dir;
    RandomGenerator m_random;
    std::map<std::string, KeyPairFiles> m_pairs;
};

// A signing holder with the algorithm and the private key file of the pair.
inline CCVSignKeyHolder SignerFor(std::ostream& trace, SignatureAlgorithm algorithm, const KeyPairFiles& files)
{
    CCVSignKeyHolder signer(trace);
    signer.SetAlgorithm(algorithm);
    EXPECT_TRUE(signer.LoadPrivateKeyFile(files.privateKey));
    return signer;
}

// The public key of the pair accepts the signature over message and rejects it over a
// message with one bit changed.
inline void ExpectVerifiesOnlyMessage(SignatureAlgorithm algorithm, const KeyPairFiles& files,
                                      const ByteString& message, const ByteString& signature)
{
    std::ostringstream trace;
    CCVPubKeyHolder holder(trace);
    holder.SetAlgorithm(algorithm);
    ASSERT_TRUE(holder.LoadPublicKeyFile(files.publicKey));
    EXPECT_TRUE(holder.Verify(message, signature));
    ByteString changed = message;
    changed[0] ^= 0x01;
    EXPECT_FALSE(holder.Verify(changed, signature));
}

// Runs a shell command; its exit status and standard output.
struct CommandResult {
    int status = -1;
    std::string output;
};

inline CommandResult RunCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    result.status = ::pclose(pipe);
    return result;
}

} // namespace keytest
