#pragma once

#include <memory>

namespace CryptoPP {
class RandomNumberGenerator;
}

// The generator that every key generation draws from: an automatically seeded random
// pool, non-blocking, seeded with 128 bytes of the operating system's generator.
class RandomGenerator {
public:
    RandomGenerator();
    ~RandomGenerator();
    RandomGenerator(const RandomGenerator&) = delete;
    RandomGenerator& operator=(const RandomGenerator&) = delete;

    CryptoPP::RandomNumberGenerator& Pool();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
