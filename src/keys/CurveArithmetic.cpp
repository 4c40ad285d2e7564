#include "keys/CurveArithmetic.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

using CryptoPP::Integer;
// GCC and Clang multiply two 64-bit limbs into one 128-bit value.
__extension__ typedef unsigned __int128 Wide;

constexpr std::size_t LimbBytes = 8;
constexpr unsigned LimbBits = 64;

// difference = left - right over count limbs; the borrow out of the top limb.
std::uint64_t SubtractLimbs(const std::uint64_t* left, const std::uint64_t* right, std::size_t count,
                            std::uint64_t* difference)
{
    std::uint64_t borrow = 0;
    for (std::size_t j = 0; j < count; ++j) {
        const Wide value = static_cast<Wide>(left[j]) - right[j] - borrow;
        difference[j] = static_cast<std::uint64_t>(value);
        borrow = static_cast<std::uint64_t>(value >> LimbBits) & 1;
    }
    return borrow;
}

#ifdef KESTRUM_ARITHMETIC_OBSERVER
CurveArithmetic::Observer& TheObserver()
{
    static CurveArithmetic::Observer observer;
    return observer;
}
#endif

} // namespace

#ifdef KESTRUM_ARITHMETIC_OBSERVER
void CurveArithmetic::SetObserver(Observer observer)
{
    TheObserver() = std::move(observer);
}

void CurveArithmetic::Observe(const Integer& u1, const Integer& u2)
{
    if (TheObserver())
        TheObserver()(u1, u2);
}
#else
void CurveArithmetic::Observe(const Integer&, const Integer&) {}
#endif

std::size_t CurveArithmetic::LimbCount(const Integer& prime)
{
    return (prime.BitCount() + LimbBits - 1) / LimbBits;
}

bool CurveArithmetic::Handles(const CryptoPP::ECP& curve)
{
    const Integer& prime = curve.GetField().GetModulus();
    const std::size_t limbs = LimbCount(prime);
    return limbs != 0 && limbs <= MaxLimbs && prime.IsOdd();
}

CurveArithmetic::CurveArithmetic(const CryptoPP::ECP& curve) : m_prime(curve.GetField().GetModulus())
{
    if (!Handles(curve))
        throw std::invalid_argument("no odd prime of at most 576 bits");
    m_limbs = LimbCount(m_prime);
    const Integer r = Integer::Power2(LimbBits * m_limbs);
    m_p = Limbs(m_prime);
    m_product = Products(std::make_index_sequence<MaxLimbs>())[m_limbs - 1];
    // Newton's iteration for p^-1 mod 2^64: each step doubles the correct low bits.
    std::uint64_t inverse = 1;
    for (int step = 0; step < 6; ++step)
        inverse *= 2 - m_p[0] * inverse;
    m_inverse = 0 - inverse;
    m_r2 = Limbs(r * r % m_prime);
    m_one = Limbs(r % m_prime);
    m_a = ToMontgomery(curve.GetA());
}

// The limbs of a value below 2^(64 limbs), least significant first.
CurveArithmetic::Element CurveArithmetic::Limbs(const Integer& value) const
{
    Element limbs{};
    for (std::size_t i = 0; i < m_limbs; ++i)
        for (std::size_t byte = 0; byte < LimbBytes; ++byte)
            limbs[i] |= static_cast<std::uint64_t>(value.GetByte(i * LimbBytes + byte)) << (8 * byte);
    return limbs;
}

CurveArithmetic::Element CurveArithmetic::ToMontgomery(const Integer& value) const
{
    return Multiply(Limbs(value % m_prime), m_r2);
}

Integer CurveArithmetic::FromMontgomery(const Element& value) const
{
    Element one{};
    one[0] = 1;
    const Element plain = Multiply(value, one);
    std::array<CryptoPP::byte, MaxLimbs * LimbBytes> bytes{};
    const std::size_t length = m_limbs * LimbBytes;
    for (std::size_t i = 0; i < length; ++i)
        bytes[length - 1 - i] = static_cast<CryptoPP::byte>(plain[i / LimbBytes] >> (8 * (i % LimbBytes)));
    return Integer(bytes.data(), length);
}

CurveArithmetic::Element CurveArithmetic::Multiply(const Element& left, const Element& right) const
{
    return m_product(left, right, m_p, m_inverse);
}

// Montgomery multiplication for N limbs, coarsely integrated operand scanning: left x right / R
// mod p. A fixed N lets the compiler unroll the loops, which it does at -O2 only when asked:
// unrolled, the limbs stay in registers and a product takes about half the time.
template <std::size_t N>
CurveArithmetic::Element CurveArithmetic::Product(const Element& left, const Element& right, const Element& p,
                                                  std::uint64_t inverse)
{
    std::array<std::uint64_t, N + 2> t{};
#pragma GCC unroll 9
    for (std::size_t i = 0; i < N; ++i) {
        std::uint64_t carry = 0;
#pragma GCC unroll 9
        for (std::size_t j = 0; j < N; ++j) {
            const Wide sum = static_cast<Wide>(left[j]) * right[i] + t[j] + carry;
            t[j] = static_cast<std::uint64_t>(sum);
            carry = static_cast<std::uint64_t>(sum >> LimbBits);
        }
        Wide sum = static_cast<Wide>(t[N]) + carry;
        t[N] = static_cast<std::uint64_t>(sum);
        t[N + 1] = static_cast<std::uint64_t>(sum >> LimbBits);

        const std::uint64_t m = t[0] * inverse;
        sum = static_cast<Wide>(m) * p[0] + t[0];
        carry = static_cast<std::uint64_t>(sum >> LimbBits);
#pragma GCC unroll 9
        for (std::size_t j = 1; j < N; ++j) {
            sum = static_cast<Wide>(m) * p[j] + t[j] + carry;
            t[j - 1] = static_cast<std::uint64_t>(sum);
            carry = static_cast<std::uint64_t>(sum >> LimbBits);
        }
        sum = static_cast<Wide>(t[N]) + carry;
        t[N - 1] = static_cast<std::uint64_t>(sum);
        t[N] = t[N + 1] + static_cast<std::uint64_t>(sum >> LimbBits);
    }
    // t < 2p: one subtraction at most.
    Element result{};
    std::copy(t.begin(), t.begin() + N, result.begin());
    Element reduced{};
    const std::uint64_t borrow = SubtractLimbs(result.data(), p.data(), N, reduced.data());
    return (t[N] != 0 || borrow == 0) ? reduced : result;
}

template <std::size_t... Counts>
constexpr std::array<CurveArithmetic::ProductFunction, sizeof...(Counts)>
CurveArithmetic::Products(std::index_sequence<Counts...>)
{
    return {&Product<Counts + 1>...};
}

CurveArithmetic::Element CurveArithmetic::Add(const Element& left, const Element& right) const
{
    Element sum{};
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < m_limbs; ++j) {
        const Wide total = static_cast<Wide>(left[j]) + right[j] + carry;
        sum[j] = static_cast<std::uint64_t>(total);
        carry = static_cast<std::uint64_t>(total >> LimbBits);
    }
    Element reduced{};
    const std::uint64_t borrow = SubtractLimbs(sum.data(), m_p.data(), m_limbs, reduced.data());
    return (carry != 0 || borrow == 0) ? reduced : sum;
}

CurveArithmetic::Element CurveArithmetic::Subtract(const Element& left, const Element& right) const
{
    Element difference{};
    if (SubtractLimbs(left.data(), right.data(), m_limbs, difference.data()) == 0)
        return difference;
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < m_limbs; ++j) {
        const Wide total = static_cast<Wide>(difference[j]) + m_p[j] + carry;
        difference[j] = static_cast<std::uint64_t>(total);
        carry = static_cast<std::uint64_t>(total >> LimbBits);
    }
    return difference;
}

bool CurveArithmetic::IsZero(const Element& value) const
{
    return std::all_of(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(m_limbs),
                       [](std::uint64_t limb) { return limb == 0; });
}

CurveArithmetic::JacobianPoint CurveArithmetic::ToJacobian(const CryptoPP::ECPPoint& point) const
{
    if (point.identity)
        return {m_one, m_one, Element{}};
    return {ToMontgomery(point.x), ToMontgomery(point.y), m_one};
}

// 2P for any a: M = 3X^2 + aZ^4, S = 4XY^2, X' = M^2 - 2S, Y' = M(S - X') - 8Y^4, Z' = 2YZ.
CurveArithmetic::JacobianPoint CurveArithmetic::Double(const JacobianPoint& point) const
{
    if (IsZero(point.Z) || IsZero(point.Y))
        return {m_one, m_one, Element{}};
    const Element xx = Multiply(point.X, point.X);
    const Element yy = Multiply(point.Y, point.Y);
    const Element zz = Multiply(point.Z, point.Z);
    const Element xyy = Multiply(point.X, yy);
    const Element s = Add(Add(xyy, xyy), Add(xyy, xyy));
    const Element m = Add(Add(Add(xx, xx), xx), Multiply(m_a, Multiply(zz, zz)));
    const Element x = Subtract(Multiply(m, m), Add(s, s));
    const Element yyyy = Multiply(yy, yy);
    const Element yyyy2 = Add(yyyy, yyyy);
    const Element yyyy8 = Add(Add(yyyy2, yyyy2), Add(yyyy2, yyyy2));
    const Element y = Subtract(Multiply(m, Subtract(s, x)), yyyy8);
    const Element yz = Multiply(point.Y, point.Z);
    return {x, y, Add(yz, yz)};
}

// P + Q: U1 = X1 Z2^2, U2 = X2 Z1^2, S1 = Y1 Z2^3, S2 = Y2 Z1^3, H = U2 - U1, r = S2 - S1,
// X' = r^2 - H^3 - 2 U1 H^2, Y' = r (U1 H^2 - X') - S1 H^3, Z' = Z1 Z2 H. A right point
// with Z2 = 1, as the points of the table are, saves five multiplications.
CurveArithmetic::JacobianPoint CurveArithmetic::Sum(const JacobianPoint& left, const JacobianPoint& right) const
{
    if (IsZero(left.Z))
        return right;
    if (IsZero(right.Z))
        return left;
    const bool rightAffine = right.Z == m_one;
    const Element z1z1 = Multiply(left.Z, left.Z);
    const Element z2z2 = rightAffine ? m_one : Multiply(right.Z, right.Z);
    const Element u1 = rightAffine ? left.X : Multiply(left.X, z2z2);
    const Element u2 = Multiply(right.X, z1z1);
    const Element s1 = rightAffine ? left.Y : Multiply(left.Y, Multiply(right.Z, z2z2));
    const Element s2 = Multiply(right.Y, Multiply(left.Z, z1z1));
    const Element h = Subtract(u2, u1);
    const Element r = Subtract(s2, s1);
    if (IsZero(h))
        return IsZero(r) ? Double(left) : JacobianPoint{m_one, m_one, Element{}};
    const Element hh = Multiply(h, h);
    const Element hhh = Multiply(h, hh);
    const Element v = Multiply(u1, hh);
    const Element x = Subtract(Subtract(Multiply(r, r), hhh), Add(v, v));
    const Element y = Subtract(Multiply(r, Subtract(v, x)), Multiply(s1, hhh));
    const Element z1z2 = rightAffine ? left.Z : Multiply(left.Z, right.Z);
    return {x, y, Multiply(z1z2, h)};
}

// x = X / Z^2, y = Y / Z^3; the identity for the point at infinity.
CryptoPP::ECPPoint CurveArithmetic::Affine(const JacobianPoint& point) const
{
    if (IsZero(point.Z))
        return CryptoPP::ECPPoint();
    const Integer zInverse = FromMontgomery(point.Z).InverseMod(m_prime);
    const Integer zInverse2 = zInverse * zInverse % m_prime;
    return CryptoPP::ECPPoint(FromMontgomery(point.X) * zInverse2 % m_prime,
                              FromMontgomery(point.Y) * zInverse2 % m_prime * zInverse % m_prime);
}

// Both multiples at once (Shamir's trick): one doubling per bit, and an addition of P, Q or
// P + Q where the bits of u1 and u2 ask for it.
CryptoPP::ECPPoint CurveArithmetic::LinearCombination_vartime(const Integer& u1, const CryptoPP::ECPPoint& P,
                                                              const Integer& u2, const CryptoPP::ECPPoint& Q) const
{
    Observe(u1, u2);
    const JacobianPoint p = ToJacobian(P);
    const JacobianPoint q = ToJacobian(Q);
    const JacobianPoint table[4] = {{m_one, m_one, Element{}}, p, q, ToJacobian(Affine(Sum(p, q)))};
    JacobianPoint sum = table[0];
    for (unsigned bit = std::max(u1.BitCount(), u2.BitCount()); bit-- > 0;) {
        sum = Double(sum);
        const unsigned index = (u1.GetBit(bit) ? 1 : 0) + (u2.GetBit(bit) ? 2 : 0);
        if (index != 0)
            sum = Sum(sum, table[index]);
    }
    return Affine(sum);
}

CurveArithmetic::Element CurveArithmetic::Inverse(const Element& value) const
{
    return ToMontgomery(FromMontgomery(value).InverseMod(m_prime));
}

// Every multiple made affine with one inversion for all (Montgomery's trick): the running
// products of the Z, one inverse of the last, and each Z's inverse peeled off from it.
std::optional<CurveArithmetic::Multiples> CurveArithmetic::Precompute_vartime(const CryptoPP::ECPPoint& P,
                                                                             unsigned bits) const
{
    constexpr unsigned Digits = 15;
    Multiples multiples;
    multiples.m_windows = (bits + 3) / 4;
    std::vector<JacobianPoint>& points = multiples.m_points;
    points.reserve(multiples.m_windows * Digits);
    JacobianPoint base = ToJacobian(P);
    for (unsigned window = 0; window < multiples.m_windows; ++window) {
        JacobianPoint multiple = base;
        points.push_back(multiple);
        for (unsigned digit = 2; digit <= Digits; ++digit) {
            multiple = Sum(multiple, base);
            points.push_back(multiple);
        }
        base = Sum(multiple, base);
    }
    std::vector<Element> products;
    products.reserve(points.size());
    Element product = m_one;
    for (const JacobianPoint& point : points) {
        if (IsZero(point.Z))
            return std::nullopt;
        product = Multiply(product, point.Z);
        products.push_back(product);
    }
    Element inverse = Inverse(product);
    for (std::size_t i = points.size(); i-- > 0;) {
        JacobianPoint& point = points[i];
        const Element zInverse = i == 0 ? inverse : Multiply(inverse, products[i - 1]);
        inverse = Multiply(inverse, point.Z);
        const Element zInverse2 = Multiply(zInverse, zInverse);
        point = {Multiply(point.X, zInverse2), Multiply(point.Y, Multiply(zInverse2, zInverse)), m_one};
    }
    return multiples;
}

// One addition per nonzero digit of four bits: the digit's multiple of its window.
void CurveArithmetic::AddMultiple(JacobianPoint& sum, const Integer& k, const Multiples& multiples) const
{
    for (unsigned window = 0; window < multiples.m_windows; ++window) {
        const auto digit = static_cast<unsigned>(k.GetBits(4 * window, 4));
        if (digit != 0)
            sum = Sum(sum, multiples.m_points[15 * window + digit - 1]);
    }
}

std::optional<CryptoPP::ECPPoint> CurveArithmetic::LinearCombination_vartime(const Integer& u1, const Multiples& P,
                                                                             const Integer& u2,
                                                                             const Multiples& Q) const
{
    Observe(u1, u2);
    if (u1.IsNegative() || u2.IsNegative() || u1.BitCount() > 4 * P.m_windows || u2.BitCount() > 4 * Q.m_windows)
        return std::nullopt;
    JacobianPoint sum{m_one, m_one, Element{}};
    AddMultiple(sum, u1, P);
    AddMultiple(sum, u2, Q);
    return Affine(sum);
}
