#include "keys/CurveGroups.h"

#include <array>
#include <deque>
#include <mutex>

#include <cryptopp/asn.h>
#include <cryptopp/oids.h>

#include "keys/CurveArithmetic.h"
#include "keys/DomainParameters.h"

namespace {

using CryptoPP::ECP;

// More than any process uses at once; the oldest entry goes first.
constexpr std::size_t MaximumGroups = 16;

// Indexed by curve id - 1.
const std::array<CryptoPP::OID (*)(), 13> Sec2Identifiers = {
    CryptoPP::ASN1::secp112r1, CryptoPP::ASN1::secp112r2, CryptoPP::ASN1::secp128r1,
    CryptoPP::ASN1::secp128r2, CryptoPP::ASN1::secp160r1, CryptoPP::ASN1::secp160k1,
    CryptoPP::ASN1::secp160r2, CryptoPP::ASN1::secp192k1, CryptoPP::ASN1::secp224k1,
    CryptoPP::ASN1::secp224r1, CryptoPP::ASN1::secp256k1, CryptoPP::ASN1::secp384r1,
    CryptoPP::ASN1::secp521r1,
};

template <typename Key, typename Value>
class BoundedCache {
public:
    // The value stored under key, made by make() when there is none; make's exceptions
    // pass and store nothing.
    template <typename Make>
    Value Get(const Key& key, Make make)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& entry : m_entries) {
                if (entry.first == key)
                    return entry.second;
            }
        }
        Value value = make();
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_entries.size() == MaximumGroups)
            m_entries.pop_front();
        m_entries.emplace_back(key, value);
        return value;
    }

private:
    std::mutex m_mutex;
    std::deque<std::pair<Key, Value>> m_entries;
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

CryptoPP::ECPPoint BaseMultiple(const EcGroup& group, const CryptoPP::Integer& exponent)
{
    if (exponent.IsNegative() || !CurveArithmetic::Handles(group.GetCurve()))
        return group.ExponentiateBase(exponent);
    const CryptoPP::ECPPoint& base = group.GetSubgroupGenerator();
    return CurveArithmetic(group.GetCurve()).LinearCombination(exponent, base, CryptoPP::Integer::Zero(), base);
}

std::optional<EcGroup> GroupForKeyGeneration(CurveId curve)
{
    static BoundedCache<CurveId, EcGroup> cache;
    if (curve < 1 || curve > LastCurveId)
        return std::nullopt;
    return cache.Get(curve, [curve] { return IsSec2Curve(curve) ? Sec2Group(curve) : CatalogueValuesGroup(curve); });
}
