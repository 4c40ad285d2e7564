#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <cryptopp/ecp.h>
#include <cryptopp/integer.h>

// Point arithmetic on one prime-field curve y^2 = x^3 + ax + b of up to 576 bits, for the
// sum u1 P + u2 Q that checks a signature: Jacobian coordinates over Montgomery field
// elements of fixed width, so that the only inversion is the one that returns the affine
// result (Crypto++'s own point addition inverts once per addition).
// PUBLIC VALUES ONLY: the operations (named _vartime) branch on the bits of their multiples
// and pick table entries by them, so their time tells the multiples. They check signatures,
// whose points and multiples are public; a private exponent or a nonce must never reach them
// (those go through Crypto++'s own operations).
class CurveArithmetic {
private:
    static constexpr std::size_t MaxLimbs = 9;
    using Element = std::array<std::uint64_t, MaxLimbs>;
    using ProductFunction = Element (*)(const Element&, const Element&, const Element&, std::uint64_t);
    struct JacobianPoint {
        Element X, Y, Z; // the point at infinity has Z = 0
    };

public:
    // The multiples d 16^i P (d = 1 to 15) of a point that many checks multiply, for
    // multiples of up to 4 windows bits: a multiple then takes one addition per four bits
    // and no doubling.
    class Multiples {
    private:
        friend class CurveArithmetic;
        unsigned m_windows = 0;
        std::vector<JacobianPoint> m_points; // window i, digit d at 15 i + d - 1; all with Z = 1
    };

#ifdef KESTRUM_ARITHMETIC_OBSERVER
    // Test builds only: called with the multiples u1 and u2 of every sum, so that tests can
    // show which values reach this arithmetic. Nothing observes when observer is empty.
    using Observer = std::function<void(const CryptoPP::Integer& u1, const CryptoPP::Integer& u2)>;
    static void SetObserver(Observer observer);
#endif

    // Whether the arithmetic takes the curve: a prime field of an odd prime of at most 576 bits.
    static bool Handles(const CryptoPP::ECP& curve);
    // Raises std::invalid_argument for a curve it does not handle.
    explicit CurveArithmetic(const CryptoPP::ECP& curve);

    // u1 P + u2 Q; the identity when the sum is the point at infinity. P and Q lie on the curve.
    CryptoPP::ECPPoint LinearCombination_vartime(const CryptoPP::Integer& u1, const CryptoPP::ECPPoint& P,
                                                 const CryptoPP::Integer& u2, const CryptoPP::ECPPoint& Q) const;
    // The multiples of P for multiples of up to `bits` bits; nothing when one of them is the
    // point at infinity (a point outside the group of a prime order above them).
    std::optional<Multiples> Precompute_vartime(const CryptoPP::ECPPoint& P, unsigned bits) const;
    // u1 P + u2 Q from the multiples of P and Q; nothing when u1 or u2 has more bits than they
    // cover.
    std::optional<CryptoPP::ECPPoint> LinearCombination_vartime(const CryptoPP::Integer& u1, const Multiples& P,
                                                                const CryptoPP::Integer& u2,
                                                                const Multiples& Q) const;

private:
    static void Observe(const CryptoPP::Integer& u1, const CryptoPP::Integer& u2);
    static std::size_t LimbCount(const CryptoPP::Integer& prime);
    Element Limbs(const CryptoPP::Integer& value) const;
    Element ToMontgomery(const CryptoPP::Integer& value) const;
    CryptoPP::Integer FromMontgomery(const Element& value) const;
    Element Multiply(const Element& left, const Element& right) const;
    template <std::size_t N>
    static Element Product(const Element& left, const Element& right, const Element& p, std::uint64_t inverse);
    template <std::size_t... Counts>
    static constexpr std::array<ProductFunction, sizeof...(Counts)> Products(std::index_sequence<Counts...>);
    Element Add(const Element& left, const Element& right) const;
    Element Subtract(const Element& left, const Element& right) const;
    bool IsZero(const Element& value) const;
    JacobianPoint ToJacobian(const CryptoPP::ECPPoint& point) const;
    JacobianPoint Double(const JacobianPoint& point) const;
    JacobianPoint Sum(const JacobianPoint& left, const JacobianPoint& right) const;
    CryptoPP::ECPPoint Affine(const JacobianPoint& point) const;
    Element Inverse(const Element& value) const;
    void AddMultiple(JacobianPoint& sum, const CryptoPP::Integer& k, const Multiples& multiples) const;

    CryptoPP::Integer m_prime;
    std::size_t m_limbs;
    Element m_p{};
    ProductFunction m_product; // Product for the number of limbs
    std::uint64_t m_inverse; // -p^-1 mod 2^64
    Element m_r2{};          // R^2 mod p, R = 2^(64 limbs)
    Element m_a{};           // a in Montgomery form
    Element m_one{};         // 1 in Montgomery form
};
