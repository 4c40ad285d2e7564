#include "keys/CurveGroups.h"

#include <array>

#include <cryptopp/asn.h>
#include <cryptopp/oids.h>

#include "keys/DomainParameters.h"

namespace {

using CryptoPP::ECP;

// Indexed by curve id - 1.
const std::array<CryptoPP::OID (*)(), 13> Sec2Identifiers = {
    CryptoPP::ASN1::secp112r1, CryptoPP::ASN1::secp112r2, CryptoPP::ASN1::secp128r1,
    CryptoPP::ASN1::secp128r2, CryptoPP::ASN1::secp160r1, CryptoPP::ASN1::secp160k1,
    CryptoPP::ASN1::secp160r2, CryptoPP::ASN1::secp192k1, CryptoPP::ASN1::secp224k1,
    CryptoPP::ASN1::secp224r1, CryptoPP::ASN1::secp256k1, CryptoPP::ASN1::secp384r1,
    CryptoPP::ASN1::secp521r1,
};

// The catalogue's values are constants, checked once against OpenSSL's by the tests:
// nothing to validate at run time.
EcGroup CatalogueValuesGroup(CurveId curve)
{
    const DomainParameters values = GetCurveParameters(curve);
    EcGroup group(ECP(values.p, values.a, values.b), ECP::Point(values.Gx, values.Gy), values.r, values.f);
    group.SetEncodeAsOID(false);
    return group;
}

// Curves 1 to 13, whose parameters come through their SEC 2 identifiers; the others are
// built from the catalogue's values.
bool IsSec2Curve(CurveId curve)
{
    return curve >= 1 && curve <= static_cast<CurveId>(Sec2Identifiers.size());
}

EcGroup Sec2Group(CurveId curve)
{
    EcGroup group(Sec2Identifiers[static_cast<std::size_t>(curve - 1)]());
    group.SetEncodeAsOID(false);
    return group;
}

} // namespace

std::optional<EcGroup> GroupForKeyGeneration(CurveId curve)
{
    if (curve < 1 || curve > LastCurveId)
        return std::nullopt;
    return IsSec2Curve(curve) ? Sec2Group(curve) : CatalogueValuesGroup(curve);
}
