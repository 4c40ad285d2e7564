// Certificate codec costs: encode and sign a DV certificate, decode it, and decode and verify
// it against its CVCA, for an ECDSA (brainpoolP256r1, SHA-256) and an RSA (2048 bits,
// PKCS #1 v1.5 SHA-256) chain.

#include <benchmark/benchmark.h>

#include "BenchChain.h"

using namespace benchchain;

namespace {

// Both chains are built on the first call, whichever algorithm is asked for, and live until exit.
// The benchmarks call this ahead of their loops, so building a chain stays out of the measured
// time.
Chain& ChainOf(SignatureAlgorithm algorithm)
{
    static Chain ecdsa(SignatureAlgorithm::EcdsaSha256, 0);
    static Chain rsa(SignatureAlgorithm::RsaV15Sha256, 0);
    return algorithm == SignatureAlgorithm::EcdsaSha256 ? ecdsa : rsa;
}

// Each pass starts from a new certificate object, so the figure takes in Prepare with its two keys
// as well as Encode.
void EncodeAndSignDv(benchmark::State& state, SignatureAlgorithm algorithm)
{
    Chain& chain = ChainOf(algorithm);
    NullStream trace;
    for (auto _ : state) {
        CCVCert dv(trace);
        Prepare(dv, chain.hierarchy.dvFields, chain.hierarchy.dvKey, chain.hierarchy.cvcaKey);
        benchmark::DoNotOptimize(dv.Encode());
    }
}

// Decodes the same bytes as DecodeAndVerifyDv but checks no signature, so the gap between the two
// figures is roughly the cost of Verify.
void DecodeDv(benchmark::State& state, SignatureAlgorithm algorithm)
{
    Chain& chain = ChainOf(algorithm);
    NullStream trace;
    for (auto _ : state) {
        CCVCert dv(trace);
        dv.Decode(chain.hierarchy.dv);
        benchmark::DoNotOptimize(dv.GetSignature());
    }
}

void DecodeAndVerifyDv(benchmark::State& state, SignatureAlgorithm algorithm)
{
    // The qualifier names the shared loop, not this wrapper of the same name. That loop decodes
    // the CVCA certificate once, before timing starts.
    benchchain::DecodeAndVerifyDv(state, ChainOf(algorithm));
}

} // namespace

BENCHMARK_CAPTURE(EncodeAndSignDv, ecdsa_brainpoolP256r1, SignatureAlgorithm::EcdsaSha256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecodeDv, ecdsa_brainpoolP256r1, SignatureAlgorithm::EcdsaSha256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecodeAndVerifyDv, ecdsa_brainpoolP256r1, SignatureAlgorithm::EcdsaSha256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(EncodeAndSignDv, rsa2048, SignatureAlgorithm::RsaV15Sha256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecodeDv, rsa2048, SignatureAlgorithm::RsaV15Sha256)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DecodeAndVerifyDv, rsa2048, SignatureAlgorithm::RsaV15Sha256)
    ->Unit(benchmark::kMicrosecond);
