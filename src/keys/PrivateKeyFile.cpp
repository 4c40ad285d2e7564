#include "keys/PrivateKeyFile.h"

#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>
#include <cryptopp/rsa.h>

#include "bytes/WholeFile.h"

namespace {

template <typename Key>
bool LoadKey(Key& key, const ByteString& der)
{
    try {
        CryptoPP::StringSource source(der.data(), der.size(), true);
        key.Load(source);
        return true;
    } catch (const CryptoPP::Exception&) {
        return false;
    }
}

std::optional<PrivateKeyPublicPart> RsaPart(const ByteString& der)
{
    CryptoPP::RSA::PrivateKey key;
    if (!LoadKey(key, der))
        return std::nullopt;
    PrivateKeyPublicPart part;
    part.rsa = true;
    part.rsaKey = {key.GetModulus(), key.GetPublicExponent()};
    return part;
}

std::optional<PrivateKeyPublicPart> EcPart(const ByteString& der)
{
    CryptoPP::DL_PrivateKey_EC<CryptoPP::ECP> key;
    if (!LoadKey(key, der))
        return std::nullopt;
    const CryptoPP::DL_GroupParameters_EC<CryptoPP::ECP>& group = key.GetGroupParameters();
    const CryptoPP::ECP& curve = group.GetCurve();
    const CryptoPP::ECPPoint& base = group.GetSubgroupGenerator();
    PrivateKeyPublicPart part;
    part.point = group.ExponentiateBase(key.GetPrivateExponent());
    part.domain = {curve.GetField().GetModulus(), curve.GetA(), curve.GetB(), base.x, base.y,
                   group.GetSubgroupOrder(), group.GetCofactor()};
    return part;
}

} // namespace

std::optional<PrivateKeyPublicPart> ReadPrivateKeyPublicPart(const std::string& path)
{
    ByteString der;
    if (!ReadWholeFile(path, der) || der.empty())
        return std::nullopt;
    if (std::optional<PrivateKeyPublicPart> rsa = RsaPart(der))
        return rsa;
    return EcPart(der);
}
