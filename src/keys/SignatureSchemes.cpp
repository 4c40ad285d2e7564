#include "keys/SignatureSchemes.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/modarith.h>
#include <cryptopp/pssr.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include "errors/ExceptionTmpl.h"
#include "keys/CurveArithmetic.h"
#include "keys/CurveGroups.h"
#include "keys/IntegerBytes.h"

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
using halvern::CKeyHolderException;

// More keys than a chain holds, and than a service checks between a request's first check
// and its second; the key used longest ago goes first.
constexpr std::size_t MaximumVerifiers = 256;
// The signatures a key checked last whose verdicts are kept.
constexpr std::size_t VerdictsPerKey = 4;

// An EC public key that checks signatures with the point arithmetic of CurveArithmetic:
// Crypto++'s own adds the two multiples in affine coordinates, with an inversion per
// addition. The multiples of a check are public (derived from the message, the signature
// and the order), as that arithmetic requires.
// A key that checks many signatures (the issuer of a folder of certificates) also keeps the
// multiples of the base point and of its own point after a few checks: each check then adds
// table entries instead of doubling.
class JacobianPublicKey : public CryptoPP::DL_PublicKey_EC<ECP> {
public:
    // Made ready for checks once the key holds its parameters and point. A curve that
    // CurveArithmetic does not take (over 576 bits) is checked by Crypto++'s own arithmetic.
    void Prepare()
    {
        m_cache = std::make_shared<MultiplesCache>();
        const ECP& curve = GetGroupParameters().GetCurve();
        if (CurveArithmetic::Handles(curve))
            m_arithmetic = std::make_shared<const CurveArithmetic>(curve);
    }

    CryptoPP::ECPPoint CascadeExponentiateBaseAndPublicElement(const CryptoPP::Integer& baseExponent,
                                                               const CryptoPP::Integer& publicExponent) const override
    {
        if (!m_arithmetic)
            return CryptoppCheck(baseExponent, publicExponent);
        const CryptoPP::ECPPoint& G = GetGroupParameters().GetSubgroupGenerator();
        if (const std::shared_ptr<const PointMultiples> multiples = CountCheck(G)) {
            const std::optional<CryptoPP::ECPPoint> sum =
                m_arithmetic->LinearCombination_vartime(baseExponent, multiples->base, publicExponent, multiples->own);
            if (sum)
                return *sum;
        }
        return m_arithmetic->LinearCombination_vartime(baseExponent, G, publicExponent, GetPublicElement());
    }

private:
    // The tables cost about as much as a dozen checks.
    static constexpr unsigned ChecksBeforeMultiples = 16;

    struct PointMultiples {
        CurveArithmetic::Multiples base;
        CurveArithmetic::Multiples own;
    };
    // Shared by the copies of the key; a cached verifier may be used from more than one thread,
    // and the lock also takes the checks on Crypto++'s own curve one at a time.
    struct MultiplesCache {
        std::mutex mutex;
        unsigned checks = 0;
        std::shared_ptr<const PointMultiples> multiples;
    };

    // Crypto++'s curve keeps the sum of each addition in a member of its own, so a key shared
    // by several threads checks with it one signature at a time.
    CryptoPP::ECPPoint CryptoppCheck(const CryptoPP::Integer& baseExponent, const CryptoPP::Integer& publicExponent) const
    {
        std::unique_lock<std::mutex> lock;
        if (m_cache)
            lock = std::unique_lock<std::mutex>(m_cache->mutex);
        return DL_PublicKey_EC<ECP>::CascadeExponentiateBaseAndPublicElement(baseExponent, publicExponent);
    }

    // The multiples once this key has checked enough signatures to pay for them.
    std::shared_ptr<const PointMultiples> CountCheck(const CryptoPP::ECPPoint& G) const
    {
        const std::lock_guard<std::mutex> lock(m_cache->mutex);
        if (!m_cache->multiples && ++m_cache->checks == ChecksBeforeMultiples)
            m_cache->multiples = MakeMultiples(G);
        return m_cache->multiples;
    }

    // Nothing when the point has a multiple at infinity below the order: such a key checks
    // as before.
    std::shared_ptr<const PointMultiples> MakeMultiples(const CryptoPP::ECPPoint& G) const
    {
        const unsigned bits = GetGroupParameters().GetSubgroupOrder().BitCount();
        std::optional<CurveArithmetic::Multiples> base = m_arithmetic->Precompute_vartime(G, bits);
        std::optional<CurveArithmetic::Multiples> own = m_arithmetic->Precompute_vartime(GetPublicElement(), bits);
        if (!base || !own)
            return nullptr;
        return std::make_shared<const PointMultiples>(PointMultiples{std::move(*base), std::move(*own)});
    }

    std::shared_ptr<const CurveArithmetic> m_arithmetic;
    std::shared_ptr<MultiplesCache> m_cache;
};

struct JacobianKeys {
    using PublicKey = JacobianPublicKey;
    using PrivateKey = CryptoPP::DL_PrivateKey_EC<ECP>;
};

// ECDSA whose verifier takes the key above.
template <typename Hash>
struct JacobianEcdsa : public CryptoPP::DL_SS<JacobianKeys, CryptoPP::DL_Algorithm_ECDSA<ECP>,
                                              CryptoPP::DL_SignatureMessageEncodingMethod_DSA, Hash> {
};

// An RSA public key that keeps its modulus in Montgomery form for its checks: Crypto++'s own
// prepares it again, with a long division, for every signature.
class MontgomeryRsaFunction : public CryptoPP::RSAFunction {
public:
    // Made ready for checks once the key holds its modulus and exponent.
    void Prepare()
    {
        m_modulus = std::make_shared<const CryptoPP::MontgomeryRepresentation>(GetModulus());
        m_rSquared = m_modulus->ConvertIn(m_modulus->ConvertIn(CryptoPP::Integer::One()));
    }

    CryptoPP::Integer ApplyFunction(const CryptoPP::Integer& x) const override
    {
        if (!m_modulus)
            return RSAFunction::ApplyFunction(x);
        DoQuickSanityCheck();
        // The representation keeps its results in a workspace of its own: each check takes a
        // copy, so that copies of the key may check at the same time.
        const CryptoPP::MontgomeryRepresentation modulus(*m_modulus);
        const CryptoPP::Integer reduced = x < GetModulus() ? x : x % GetModulus();
        // x R mod n without a division: the Montgomery product of x and R^2.
        const CryptoPP::Integer base = modulus.Multiply(reduced, m_rSquared);
        return modulus.ConvertOut(PowerOf(modulus, base, GetPublicExponent()));
    }

private:
    // base^exponent by squaring from the top bit down: a public exponent is short and sparse
    // (65537 takes 16 squares and one product), where Crypto++'s windows would first invert
    // the base.
    static CryptoPP::Integer PowerOf(const CryptoPP::MontgomeryRepresentation& modulus,
                                     const CryptoPP::Integer& base, const CryptoPP::Integer& exponent)
    {
        CryptoPP::Integer power = base;
        for (unsigned bit = exponent.BitCount() - 1; bit-- > 0;) {
            power = modulus.Square(power);
            if (exponent.GetBit(bit))
                power = modulus.Multiply(power, base);
        }
        return power;
    }

    std::shared_ptr<const CryptoPP::MontgomeryRepresentation> m_modulus;
    CryptoPP::Integer m_rSquared; // R^2 mod n
};

struct MontgomeryRsa {
    static const char* StaticAlgorithmName() { return "RSA"; }
    using PublicKey = MontgomeryRsaFunction;
    using PrivateKey = CryptoPP::InvertibleRSAFunction;
};

// An RSA verifier over the key above that reads the signature and writes the message
// representative in memory; Crypto++'s own passes both through a stream a byte at a time.
// A signature at or above the modulus is refused, as other tools refuse it, rather than
// reduced.
template <typename Standard, typename Hash>
class DirectRsaVerifier : public CryptoPP::TF_SS<MontgomeryRsa, Standard, Hash>::Verifier {
public:
    void InputSignature(CryptoPP::PK_MessageAccumulator& messageAccumulator, const CryptoPP::byte* signature,
                        size_t signatureLength) const override
    {
        auto& accumulator = static_cast<CryptoPP::PK_MessageAccumulatorBase&>(messageAccumulator);
        const auto hashIdentifier = this->GetHashIdentifier();
        const unsigned representativeBits = static_cast<unsigned>(this->MessageRepresentativeBitLength());
        if (representativeBits < this->GetMessageEncodingInterface().MinRepresentativeBitLength(
                                     hashIdentifier.second, accumulator.AccessHash().DigestSize()))
            throw CryptoPP::PK_SignatureScheme::KeyTooShort();
        accumulator.m_representative.New(this->MessageRepresentativeLength());
        const CryptoPP::Integer value = IntegerFromBytes(signature, signatureLength);
        CryptoPP::Integer representative;
        if (value < this->GetKey().GetModulus())
            representative = this->GetKey().ApplyFunction(value);
        // Too long a representative checks as zero, which no encoding accepts.
        if (representative.BitCount() > representativeBits)
            representative = CryptoPP::Integer::Zero();
        WriteIntegerBytes(representative, accumulator.m_representative.data(), accumulator.m_representative.size());
    }
};

template <typename Key, typename Bytes>
void LoadKey(Key& key, const Bytes& der)
{
    CryptoPP::StringSource source(der.data(), der.size(), true);
    key.Load(source);
}

// The public half of a private key.
void AssignPublicKey(MontgomeryRsaFunction& key, const CryptoPP::InvertibleRSAFunction& privateKey)
{
    key.AssignFrom(privateKey);
}

// The point comes from Crypto++'s own multiplication: the private exponent never reaches
// CurveArithmetic, which may see public values only.
void AssignPublicKey(JacobianPublicKey& key, const CryptoPP::DL_PrivateKey_EC<ECP>& privateKey)
{
    const EcGroup& group = privateKey.GetGroupParameters();
    key.Initialize(group, group.ExponentiateBase(privateKey.GetPrivateExponent()));
}

// The length that decides whether a key can sign: the modulus, or the base point order.
int KeyBits(const CryptoPP::RSAFunction& key)
{
    return static_cast<int>(key.GetModulus().BitCount());
}

int KeyBits(const CryptoPP::DL_Key<CryptoPP::ECPPoint>& key)
{
    return static_cast<int>(key.GetAbstractGroupParameters().GetSubgroupOrder().BitCount());
}

template <typename Signer, typename Verifier>
struct SchemeOps {

    static std::unique_ptr<CryptoPP::PK_Signer> LoadSigner(const SecretBytes& der)
    {
        auto signer = std::make_unique<Signer>();
        LoadKey(signer->AccessKey(), der);
        return signer;
    }

    static std::unique_ptr<CryptoPP::PK_Verifier> LoadVerifier(const ByteString& der)
    {
        auto verifier = std::make_unique<Verifier>();
        LoadKey(verifier->AccessKey(), der);
        verifier->AccessKey().Prepare();
        return verifier;
    }

    static std::unique_ptr<CryptoPP::PK_Verifier> VerifierOf(const CryptoPP::PK_Signer& signer)
    {
        auto verifier = std::make_unique<Verifier>();
        AssignPublicKey(verifier->AccessKey(), static_cast<const Signer&>(signer).GetKey());
        verifier->AccessKey().Prepare();
        return verifier;
    }

    static int SignerKeyBits(const CryptoPP::PK_Signer& signer)
    {
        return KeyBits(static_cast<const Signer&>(signer).GetKey());
    }

    static int VerifierKeyBits(const CryptoPP::PK_Verifier& verifier)
    {
        return KeyBits(static_cast<const Verifier&>(verifier).GetKey());
    }
};

template <typename Standard, typename Hash>
constexpr SignatureScheme RsaScheme(const char* hashName)
{
    using Ops = SchemeOps<typename RSASS<Standard, Hash>::Signer, DirectRsaVerifier<Standard, Hash>>;
    return {Ops::LoadSigner, Ops::LoadVerifier, Ops::VerifierOf, Ops::SignerKeyBits, Ops::VerifierKeyBits, hashName};
}

template <typename Hash>
constexpr SignatureScheme EcdsaScheme(const char* hashName)
{
    using Ops = SchemeOps<typename ECDSA<ECP, Hash>::Signer, typename JacobianEcdsa<Hash>::Verifier>;
    return {Ops::LoadSigner, Ops::LoadVerifier, Ops::VerifierOf, Ops::SignerKeyBits, Ops::VerifierKeyBits, hashName};
}

struct SchemeEntry {
    SignatureAlgorithm algorithm;
    SignatureScheme scheme;
};

const std::array<SchemeEntry, 11> Schemes = {{
    {SignatureAlgorithm::RsaV15Sha1, RsaScheme<PKCS1v15, SHA1>("SHA1")},
    {SignatureAlgorithm::RsaV15Sha256, RsaScheme<PKCS1v15, SHA256>("SHA256")},
    {SignatureAlgorithm::RsaPssSha1, RsaScheme<PSS, SHA1>("SHA1")},
    {SignatureAlgorithm::RsaPssSha256, RsaScheme<PSS, SHA256>("SHA256")},
    {SignatureAlgorithm::EcdsaSha1, EcdsaScheme<SHA1>("SHA1")},
    {SignatureAlgorithm::EcdsaSha224, EcdsaScheme<SHA224>("SHA224")},
    {SignatureAlgorithm::EcdsaSha256, EcdsaScheme<SHA256>("SHA256")},
    {SignatureAlgorithm::EcdsaSha384, EcdsaScheme<SHA384>("SHA384")},
    {SignatureAlgorithm::EcdsaSha512, EcdsaScheme<SHA512>("SHA512")},
    {SignatureAlgorithm::RsaV15Sha512, RsaScheme<PKCS1v15, SHA512>("SHA512")},
    {SignatureAlgorithm::RsaPssSha512, RsaScheme<PSS, SHA512>("SHA512")},
}};

// Verifiers by algorithm and SubjectPublicKeyInfo DER, so that a key checking many
// signatures is decoded once and its tables are made once; with each key the verdicts on the
// last signatures it checked, so that a signature checked twice (a request screened, then
// checked again by the operation that issues for it) is computed once. Everything here is
// public: keys, messages, signatures and verdicts.
class VerifierCache {
public:
    std::shared_ptr<const CryptoPP::PK_Verifier> Get(SignatureAlgorithm algorithm, const SignatureScheme& scheme,
                                                      const ByteString& publicKeyInfo)
    {
        return EntryOf(algorithm, scheme, publicKeyInfo)->verifier;
    }

    bool Verify(SignatureAlgorithm algorithm, const SignatureScheme& scheme, const ByteString& publicKeyInfo,
                const ByteString& message, const ByteString& signature)
    {
        const std::shared_ptr<Entry> entry = EntryOf(algorithm, scheme, publicKeyInfo);
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (const Verdict& verdict : entry->verdicts)
                if (verdict.signature == signature && verdict.message == message)
                    return verdict.verified;
        }
        const bool verified = VerifySignature(*entry->verifier, message, signature);
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (entry->verdicts.size() == VerdictsPerKey)
            entry->verdicts.pop_front();
        entry->verdicts.push_back({message, signature, verified});
        return verified;
    }

private:
    struct Verdict {
        ByteString message;
        ByteString signature;
        bool verified;
    };
    struct Entry {
        SignatureAlgorithm algorithm;
        ByteString publicKeyInfo;
        std::shared_ptr<const CryptoPP::PK_Verifier> verifier;
        std::deque<Verdict> verdicts;
    };

    // The entry of the key, made when there is none; the key used last goes to the end, and
    // the one used longest ago goes first when the cache is full.
    std::shared_ptr<Entry> EntryOf(SignatureAlgorithm algorithm, const SignatureScheme& scheme,
                                   const ByteString& publicKeyInfo)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const std::shared_ptr<Entry>& entry) {
                return entry->algorithm == algorithm && entry->publicKeyInfo == publicKeyInfo;
            });
            if (found != m_entries.end()) {
                std::shared_ptr<Entry> entry = *found;
                m_entries.erase(found);
                m_entries.push_back(entry);
                return entry;
            }
        }
        auto entry = std::make_shared<Entry>(Entry{algorithm, publicKeyInfo, scheme.loadVerifier(publicKeyInfo), {}});
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.size() == MaximumVerifiers)
            m_entries.pop_front();
        m_entries.push_back(entry);
        return entry;
    }

    std::mutex m_mutex;
    std::deque<std::shared_ptr<Entry>> m_entries;
};

VerifierCache& TheVerifierCache()
{
    static VerifierCache cache;
    return cache;
}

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
    const SignatureScheme* scheme = FindSignatureScheme(algorithm);
    return scheme ? TheVerifierCache().Get(algorithm, *scheme, publicKeyInfo) : nullptr;
}

bool VerifyWithCachedKey(SignatureAlgorithm algorithm, const ByteString& publicKeyInfo, const ByteString& message,
                         const ByteString& signature)
{
    const SignatureScheme* scheme = FindSignatureScheme(algorithm);
    if (scheme == nullptr)
        throw std::invalid_argument("no signature scheme of this code");
    return TheVerifierCache().Verify(algorithm, *scheme, publicKeyInfo, message, signature);
}

void RefuseUnfitKey(SignatureAlgorithm algorithm, int keyBits)
{
    const SignatureScheme* scheme = FindSignatureScheme(algorithm);
    if (scheme && !CanSignWithKeyBits(algorithm, keyBits))
        throw HALVERN_ERROR(CKeyHolderException, halvern::CKeyHolderErrorCodes::KeyLengthUnfitForHash)
            .AddParameter(scheme->hashName)
            .AddParameter(keyBits);
}

bool VerifySignature(const CryptoPP::PK_Verifier& verifier, const ByteString& message,
                     const ByteString& signature)
{
    if (signature.size() != verifier.SignatureLength())
        return false;
    return verifier.VerifyMessage(message.data(), message.size(), signature.data(), signature.size());
}
