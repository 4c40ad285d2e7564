/*
 * Keeps Crypto++'s random pool behind Impl, out of the header.
 */
#include "keys/RandomGenerator.h"

#include <cryptopp/osrng.h>

namespace {
constexpr unsigned SeedBytes = 128;
}

struct RandomGenerator::Impl {
    CryptoPP::AutoSeededRandomPool pool{false, SeedBytes};
};

RandomGenerator::RandomGenerator() : m_impl(std::make_unique<Impl>()) {}

// Defaulted here because unique_ptr needs the complete Impl to delete it.
RandomGenerator::~RandomGenerator() = default;

CryptoPP::RandomNumberGenerator& RandomGenerator::Pool()
{
    return m_impl->pool;
}
