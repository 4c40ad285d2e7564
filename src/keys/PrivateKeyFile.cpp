#include "keys/PrivateKeyFile.h"

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>

#include "bytes/WholeFile.h"
#include "keys/CurveGroups.h"

namespace {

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

PrivateKeyPublicPart RsaPartOf(const CryptoPP::RSAFunction& key)
{
    PrivateKeyPublicPart part;
    part.rsa = true;
    part.rsaKey = {key.GetModulus(), key.GetPublicExponent()};
    return part;
}

std::optional<PrivateKeyPublicPart> RsaPart(const SecretBytes& der)
{
    CryptoPP::RSA::PrivateKey key;
    if (!LoadKey(key, der))
        return std::nullopt;
    return RsaPartOf(key);
}

PrivateKeyPublicPart EcPartOf(const CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>& group,
                              const CryptoPP::ECPPoint& point)
{
    const CryptoPP::ECP& curve = group.GetCurve();
    const CryptoPP::ECPPoint& base = group.GetSubgroupGenerator();
    PrivateKeyPublicPart part;
    part.point = point;
    part.domain = {curve.GetField().GetModulus(), curve.GetA(), curve.GetB(), base.x, base.y,
                   group.GetSubgroupOrder(), group.GetCofactor()};
    return part;
}

std::optional<PrivateKeyPublicPart> EcPart(const SecretBytes& der)
{
    CryptoPP::DL_PrivateKey_EC<CryptoPP::ECP> key;
    if (!LoadKey(key, der))
        return std::nullopt;
    const CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>& group = key.GetGroupParameters();
    return EcPartOf(group, BaseMultiple(group, key.GetPrivateExponent()));
}

} // namespace

std::optional<PrivateKeyPublicPart> ReadPrivateKeyPublicPart(const std::string& path)
{
    SecretBytes der;
    if (!ReadWholeFile(path, der) || der.empty())
        return std::nullopt;
    if (std::optional<PrivateKeyPublicPart> rsa = RsaPart(der))
        return rsa;
    return EcPart(der);
}

std::optional<PrivateKeyPublicPart> PublicKeyInfoPart(const ByteString& publicKeyInfo)
{
    CryptoPP::RSAFunction rsa;
    if (LoadKey(rsa, publicKeyInfo))
        return RsaPartOf(rsa);
    CryptoPP::DL_PublicKey_EC<CryptoPP::ECP> ec;
    if (!LoadKey(ec, publicKeyInfo))
        return std::nullopt;
    return EcPartOf(ec.GetGroupParameters(), ec.GetPublicElement());
}
