#include "keys/PrivateKeyFile.h"

#include <utility>

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>

#include "bytes/NullStream.h"
#include "keys/CVSignKeyHolder.h"
#include "keys/PrivateKeyDer.h"

namespace {

// A challenge as long as the longest hash: nobody can have signed it before.
constexpr std::size_t ChallengeBytes = 64;

template <typename Key, typename Bytes>
bool LoadKey(Key& key, const Bytes& der)
{
    try {
        CryptoPP::StringSource source(der.data(), der.size(), true);
        key.Load(source);
        return true;
    } catch (const CryptoPP::Exception&) {
        return false;
    }
}

DomainParameters ParametersOf(const CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>& group)
{
    const CryptoPP::ECP& curve = group.GetCurve();
    const CryptoPP::ECPPoint& base = group.GetSubgroupGenerator();
    return {curve.GetField().GetModulus(), curve.GetA(), curve.GetB(), base.x, base.y,
            group.GetSubgroupOrder(), group.GetCofactor()};
}

std::optional<PrivateKeyKind> KindOf(const SecretBytes& der)
{
    CryptoPP::RSA::PrivateKey rsa;
    if (LoadKey(rsa, der))
        return PrivateKeyKind{true, {}};
    CryptoPP::DL_PrivateKey_EC<CryptoPP::ECP> ec;
    if (LoadKey(ec, der))
        return PrivateKeyKind{false, ParametersOf(ec.GetGroupParameters())};
    return std::nullopt;
}

ByteString FreshChallenge()
{
    CryptoPP::AutoSeededRandomPool random;
    ByteString challenge;
    challenge.Resize(ChallengeBytes);
    random.GenerateBlock(challenge.data(), challenge.size());
    return challenge;
}

// The certificate's key ready to verify; nothing when a point-only key cannot lie on the
// private key's curve (or the families differ).
std::optional<CCVPubKeyHolder> VerifyingKey(const CCVPubKeyHolder& key, const PrivateKeyKind& kind)
{
    if (kind.rsa != IsRsaAlgorithm(key.GetAlgorithm()))
        return std::nullopt;
    CCVPubKeyHolder completed = key;
    if (kind.rsa || !key.IsPointOnly())
        return completed;
    if (!completed.FitsDomainParameters(kind.domain))
        return std::nullopt;
    completed.CompleteDomainParameters(kind.domain);
    return completed;
}

} // namespace

std::optional<PrivateKeyPublicPart> PublicKeyInfoPart(const ByteString& publicKeyInfo)
{
    CryptoPP::RSAFunction rsa;
    if (LoadKey(rsa, publicKeyInfo)) {
        PrivateKeyPublicPart part;
        part.rsa = true;
        part.rsaKey = {rsa.GetModulus(), rsa.GetPublicExponent()};
        return part;
    }
    CryptoPP::DL_PublicKey_EC<CryptoPP::ECP> ec;
    if (!LoadKey(ec, publicKeyInfo))
        return std::nullopt;
    PrivateKeyPublicPart part;
    part.point = ec.GetPublicElement();
    part.domain = ParametersOf(ec.GetGroupParameters());
    return part;
}

std::optional<PrivateKeyKind> ReadPrivateKeyKind(const std::string& path)
{
    SecretBytes der;
    if (!ReadPrivateKeyDer(path, der) || der.empty())
        return std::nullopt;
    return KindOf(der);
}

bool SignsFor(const std::string& privateKeyFile, const CCVPubKeyHolder& key)
{
    SecretBytes der;
    if (!ReadPrivateKeyDer(privateKeyFile, der) || der.empty())
        return false;
    const std::optional<PrivateKeyKind> kind = KindOf(der);
    if (!kind)
        return false;
    const std::optional<CCVPubKeyHolder> verifying = VerifyingKey(key, *kind);
    if (!verifying)
        return false;
    NullStream trace;
    CCVSignKeyHolder signer(trace);
    signer.SetAlgorithm(key.GetAlgorithm());
    signer.SetPrivateKey(std::move(der));
    const ByteString challenge = FreshChallenge();
    try {
        return verifying->Verify(challenge, signer.Sign(challenge));
    } catch (const CryptoPP::Exception&) {
        return false;
    }
}
