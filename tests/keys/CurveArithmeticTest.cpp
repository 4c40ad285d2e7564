#include <optional>

#include <gtest/gtest.h>

#include <cryptopp/eccrypto.h>
#include <cryptopp/osrng.h>

#include "keys/CurveArithmetic.h"
#include "keys/DomainParameters.h"

namespace {

using CryptoPP::ECP;
using CryptoPP::ECPPoint;
using CryptoPP::Integer;

// u1 G + u2 Q on every catalogue curve agrees with Crypto++'s own affine arithmetic, for
// random multiples and for the cases where the sum meets itself or the identity: a zero
// multiple, Q = G (the sum doubles), Q = -G (the sum vanishes), the largest multiple.
TEST(CurveArithmetic, AgreesWithCryptoppOnEveryCatalogueCurve)
{
    CryptoPP::AutoSeededRandomPool random;
    for (CurveId curve = 1; curve <= LastCurveId; ++curve) {
        SCOPED_TRACE(StandardCurveName(curve));
        const DomainParameters values = GetCurveParameters(curve);
        const ECP ec(values.p, values.a, values.b);
        const ECPPoint G(values.Gx, values.Gy);
        const Integer& n = values.r;
        const CurveArithmetic arithmetic(ec);
        const Integer d(random, 1, n - 1);
        const ECPPoint Q = ec.ScalarMultiply(G, d);
        const Integer u(random, 1, n - 1);
        const struct {
            Integer u1;
            ECPPoint q;
            Integer u2;
        } cases[] = {
            {Integer(random, 1, n - 1), Q, Integer(random, 1, n - 1)},
            {Integer(random, 1, n - 1), Q, Integer(random, 1, n - 1)},
            {Integer::Zero(), Q, u},
            {u, Q, Integer::Zero()},
            {u, G, u},
            {u, ec.Inverse(G), u},
            {n - 1, G, Integer::One()},
            {Integer::Zero(), Q, Integer::Zero()},
        };
        const unsigned bits = n.BitCount();
        const std::optional<CurveArithmetic::Multiples> multiplesOfG = arithmetic.Precompute_vartime(G, bits);
        ASSERT_TRUE(multiplesOfG);
        for (const auto& row : cases) {
            const ECPPoint expected = ec.CascadeScalarMultiply(G, row.u1, row.q, row.u2);
            const ECPPoint sum = arithmetic.LinearCombination_vartime(row.u1, G, row.u2, row.q);
            EXPECT_EQ(sum.identity, expected.identity);
            EXPECT_EQ(sum.x, expected.x);
            EXPECT_EQ(sum.y, expected.y);
            // The same sum from the tables of both points.
            const std::optional<CurveArithmetic::Multiples> multiplesOfQ =
                arithmetic.Precompute_vartime(row.q, bits);
            ASSERT_TRUE(multiplesOfQ);
            const std::optional<ECPPoint> fromTables =
                arithmetic.LinearCombination_vartime(row.u1, *multiplesOfG, row.u2, *multiplesOfQ);
            ASSERT_TRUE(fromTables);
            EXPECT_EQ(fromTables->identity, expected.identity);
            EXPECT_EQ(fromTables->x, expected.x);
            EXPECT_EQ(fromTables->y, expected.y);
        }
        // A multiple longer than the tables cover is left to the doubling path.
        EXPECT_FALSE(arithmetic.LinearCombination_vartime(Integer::Power2(4 * ((bits + 3) / 4)), *multiplesOfG,
                                                          Integer::One(), *multiplesOfG));
    }
}

} // namespace
