// Compares the project's curve arithmetic (public values only) with Crypto++'s on a curve of
// the catalogue: u1 G + u2 Q with Q = d G, by the doubling path and by the tables of
// multiples. The first byte picks the curve; the rest is cut into d, u1 and u2, each as long
// as the base point order. Any disagreement aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <cryptopp/ecp.h>

#include "keys/Catalogue.h"
#include "keys/CurveArithmetic.h"
#include "keys/DomainParameters.h"
#include "keys/IntegerBytes.h"

namespace {

using CryptoPP::ECPPoint;
using CryptoPP::Integer;

// The next number of up to length bytes of the input; zero once the input is used up.
Integer Take(const std::uint8_t*& data, std::size_t& size, std::size_t length)
{
    const std::size_t taken = length < size ? length : size;
    const Integer value = IntegerFromBytes(data, taken);
    data += taken;
    size -= taken;
    return value;
}

void Expect(bool agrees)
{
    if (!agrees)
        std::abort();
}

bool Same(const ECPPoint& left, const ECPPoint& right)
{
    return left.identity == right.identity && (left.identity || (left.x == right.x && left.y == right.y));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const CurveId curve = 1 + data[0] % LastCurveId;
    ++data;
    --size;
    const DomainParameters values = GetCurveParameters(curve);
    const CryptoPP::ECP ec(values.p, values.a, values.b);
    const ECPPoint G(values.Gx, values.Gy);
    const std::size_t length = values.r.ByteCount();
    const Integer d = Take(data, size, length);
    const Integer u1 = Take(data, size, length);
    const Integer u2 = Take(data, size, length);
    const ECPPoint Q = ec.ScalarMultiply(G, d);
    // No public key is the point at infinity.
    if (Q.identity)
        return 0;

    const ECPPoint expected = ec.CascadeScalarMultiply(G, u1, Q, u2);
    const CurveArithmetic arithmetic(ec);
    Expect(Same(arithmetic.LinearCombination_vartime(u1, G, u2, Q), expected));

    // The tables cover multiples of up to the order's length.
    const unsigned bits = 8 * static_cast<unsigned>(length);
    const std::optional<CurveArithmetic::Multiples> multiplesOfG = arithmetic.Precompute_vartime(G, bits);
    const std::optional<CurveArithmetic::Multiples> multiplesOfQ = arithmetic.Precompute_vartime(Q, bits);
    Expect(multiplesOfG.has_value() && multiplesOfQ.has_value());
    const std::optional<ECPPoint> fromTables =
        arithmetic.LinearCombination_vartime(u1, *multiplesOfG, u2, *multiplesOfQ);
    Expect(fromTables && Same(*fromTables, expected));
    return 0;
}
