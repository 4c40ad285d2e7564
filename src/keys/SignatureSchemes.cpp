#include "keys/SignatureSchemes.h"

#include <algorithm>
#include <array>
#include <deque>
#include <mutex>

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/pssr.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include "keys/CurveGroups.h"

namespace {

using CryptoPP::ECDSA;
using CryptoPP::ECP;
using CryptoPP::PKCS1v15;
using CryptoPP::PSS;
using CryptoPP::RSASS;
using CryptoPP::SHA1;
using CryptoPP::SHA224;
using CryptoPP::SHA256;
using CryptoPP::SHA384;
using CryptoPP::SHA512;

// More keys than a chain holds; the oldest entry goes first.
constexpr std::size_t MaximumVerifiers = 32;

template <typename Key>
void LoadKey(Key& key, const ByteString& der)
{
    CryptoPP::StringSource source(der.data(), der.size(), true);
    key.Load(source);
}

// EC keys take the prepared group of their curve; RSA keys have nothing to prepare.
void PrepareKey(CryptoPP::InvertibleRSAFunction&) {}
void PrepareKey(CryptoPP::RSAFunction&) {}

void PrepareKey(CryptoPP::DL_PrivateKey_EC<ECP>& key)
{
    key.AccessGroupParameters() = PreparedGroup(key.GetGroupParameters());
}

void PrepareKey(CryptoPP::DL_PublicKey_EC<ECP>& key)
{
    const CryptoPP::ECPPoint publicPoint = key.GetPublicElement(); // a copy: Initialize replaces it
    key.Initialize(PreparedGroup(key.GetGroupParameters()), publicPoint);
}

template <typename Scheme>
struct SchemeOps {
    using Signer = typename Scheme::Signer;
    using Verifier = typename Scheme::Verifier;

    static std::unique_ptr<CryptoPP::PK_Signer> LoadSigner(const ByteString& der)
    {
        auto signer = std::make_unique<Signer>();
        LoadKey(signer->AccessKey(), der);
        PrepareKey(signer->AccessKey());
        return signer;
    }

    static std::unique_ptr<CryptoPP::PK_Verifier> LoadVerifier(const ByteString& der)
    {
        auto verifier = std::make_unique<Verifier>();
        LoadKey(verifier->AccessKey(), der);
        PrepareKey(verifier->AccessKey());
        return verifier;
    }

    static std::unique_ptr<CryptoPP::PK_Verifier> VerifierOf(const CryptoPP::PK_Signer& signer)
    {
        return std::make_unique<Verifier>(static_cast<const Signer&>(signer));
    }

    static int FieldBits(const CryptoPP::PK_Signer& signer)
    {
        const auto& key = static_cast<const Signer&>(signer).GetKey();
        return 8 * static_cast<int>(key.GetGroupParameters().GetCurve().GetField().GetModulus().ByteCount());
    }

    static int NoFieldBits(const CryptoPP::PK_Signer&) { return 0; }
};

template <typename Scheme>
constexpr SignatureScheme RsaScheme()
{
    using Ops = SchemeOps<Scheme>;
    return {Ops::LoadSigner, Ops::LoadVerifier, Ops::VerifierOf, Ops::NoFieldBits, "", 0};
}

template <typename Scheme>
constexpr SignatureScheme EcdsaScheme(const char* hashName, int minimumFieldBits)
{
    using Ops = SchemeOps<Scheme>;
    return {Ops::LoadSigner, Ops::LoadVerifier, Ops::VerifierOf, Ops::FieldBits, hashName, minimumFieldBits};
}

struct SchemeEntry {
    SignatureAlgorithm algorithm;
    SignatureScheme scheme;
};

const std::array<SchemeEntry, 11> Schemes = {{
    {SignatureAlgorithm::RsaV15Sha1, RsaScheme<RSASS<PKCS1v15, SHA1>>()},
    {SignatureAlgorithm::RsaV15Sha256, RsaScheme<RSASS<PKCS1v15, SHA256>>()},
    {SignatureAlgorithm::RsaPssSha1, RsaScheme<RSASS<PSS, SHA1>>()},
    {SignatureAlgorithm::RsaPssSha256, RsaScheme<RSASS<PSS, SHA256>>()},
    {SignatureAlgorithm::EcdsaSha1, EcdsaScheme<ECDSA<ECP, SHA1>>("", 0)},
    {SignatureAlgorithm::EcdsaSha224, EcdsaScheme<ECDSA<ECP, SHA224>>("SHA224", 224)},
    {SignatureAlgorithm::EcdsaSha256, EcdsaScheme<ECDSA<ECP, SHA256>>("SHA256", 256)},
    {SignatureAlgorithm::EcdsaSha384, EcdsaScheme<ECDSA<ECP, SHA384>>("SHA384", 384)},
    {SignatureAlgorithm::EcdsaSha512, EcdsaScheme<ECDSA<ECP, SHA512>>("SHA512", 512)},
    {SignatureAlgorithm::RsaV15Sha512, RsaScheme<RSASS<PKCS1v15, SHA512>>()},
    {SignatureAlgorithm::RsaPssSha512, RsaScheme<RSASS<PSS, SHA512>>()},
}};

// Verifiers by algorithm and SubjectPublicKeyInfo DER, so that a key checking many
// signatures is decoded once and its tables are made once.
class VerifierCache {
public:
    std::shared_ptr<const CryptoPP::PK_Verifier> Get(SignatureAlgorithm algorithm, const SignatureScheme& scheme,
                                                      const ByteString& publicKeyInfo)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
                return entry.algorithm == algorithm && entry.publicKeyInfo == publicKeyInfo;
            });
            if (found != m_entries.end())
                return found->verifier;
        }
        std::shared_ptr<const CryptoPP::PK_Verifier> verifier = scheme.loadVerifier(publicKeyInfo);
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.size() == MaximumVerifiers)
            m_entries.pop_front();
        m_entries.push_back({algorithm, publicKeyInfo, verifier});
        return verifier;
    }

private:
    struct Entry {
        SignatureAlgorithm algorithm;
        ByteString publicKeyInfo;
        std::shared_ptr<const CryptoPP::PK_Verifier> verifier;
    };

    std::mutex m_mutex;
    std::deque<Entry> m_entries;
};

} // namespace

const SignatureScheme* FindSignatureScheme(SignatureAlgorithm algorithm)
{
    const auto found = std::find_if(Schemes.begin(), Schemes.end(),
                                    [algorithm](const SchemeEntry& entry) { return entry.algorithm == algorithm; });
    return found == Schemes.end() ? nullptr : &found->scheme;
}

std::shared_ptr<const CryptoPP::PK_Verifier> CachedVerifier(SignatureAlgorithm algorithm,
                                                            const ByteString& publicKeyInfo)
{
    static VerifierCache cache;
    const SignatureScheme* scheme = FindSignatureScheme(algorithm);
    return scheme ? cache.Get(algorithm, *scheme, publicKeyInfo) : nullptr;
}

bool VerifySignature(const CryptoPP::PK_Verifier& verifier, const ByteString& message,
                     const ByteString& signature)
{
    if (signature.size() != verifier.SignatureLength())
        return false;
    return verifier.VerifyMessage(message.data(), message.size(), signature.data(), signature.size());
}
