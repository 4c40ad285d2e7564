// Key generation, signing and verification over the key files, as the pages use them.

#include <filesystem>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bytes/NullStream.h"
#include "keys/CVPubKeyHolder.h"
#include "keys/CVSignKeyHolder.h"
#include "keys/KeyGeneration.h"
#include "keys/RandomGenerator.h"
#include "support/TemporaryDirectory.h"

namespace {

// The scratch directory of this run, removed at exit.
const TemporaryDirectory& Dir()
{
    static const TemporaryDirectory scratch;
    return scratch;
}

RandomGenerator& Random()
{
    static RandomGenerator random;
    return random;
}

const ByteString Message(std::string(300, 'B'));

// Every pass reuses the same two paths, so pairs do not pile up in the scratch directory. The name
// "gen" also keeps them apart from the pairs that KeyBase stores and reuses.
void BM_GenerateRsaKeyPair(benchmark::State& state)
{
    const int bits = static_cast<int>(state.range(0));
    for (auto _ : state)
        GenerateRsaKeyPair(Random(), Dir() / "gen.pkcs8", Dir() / "gen.pub", bits);
}
BENCHMARK(BM_GenerateRsaKeyPair)->Arg(1024)->Arg(2048)->Arg(3072)->Unit(benchmark::kMillisecond);

// brainpoolP224r1 and brainpoolP256r1 (parameters validated at level 3), secp256k1 (by identifier).
void BM_GenerateEcKeyPair(benchmark::State& state)
{
    const CurveId curve = static_cast<CurveId>(state.range(0));
    // The benchmark's name shows just the number, as in BM_GenerateEcKeyPair/20; the label adds
    // the curve's name.
    state.SetLabel(StandardCurveName(curve));
    for (auto _ : state)
        GenerateEcKeyPair(Random(), Dir() / "gen.pkcs8", Dir() / "gen.pub", curve);
}
// CurveId values in the order of the curves named above; 20 is also the curve KeyBase generates.
BENCHMARK(BM_GenerateEcKeyPair)->Arg(18)->Arg(20)->Arg(11)->Unit(benchmark::kMillisecond);

// The key pair of an algorithm: RSA 2048 or brainpoolP256r1, made once.
std::string KeyBase(SignatureAlgorithm algorithm)
{
    const std::string base = Dir() / (IsRsaAlgorithm(algorithm) ? "rsa2048" : "bp256r1");
    // The public file alone decides whether the pair exists. The first RSA algorithm to ask
    // creates rsa2048.pkcs8 and rsa2048.pub, and later RSA algorithms get the same base back, so
    // signing and verifying share one pair per key type.
    if (!std::filesystem::exists(base + ".pub")) {
        if (IsRsaAlgorithm(algorithm))
            GenerateRsaKeyPair(Random(), base + ".pkcs8", base + ".pub", 2048);
        else
            GenerateEcKeyPair(Random(), base + ".pkcs8", base + ".pub", 20);
    }
    return base;
}

// A signing holder with the private key of the algorithm's pair.
CCVSignKeyHolder SignerFor(std::ostream& trace, SignatureAlgorithm algorithm)
{
    CCVSignKeyHolder signer(trace);
    signer.SetAlgorithm(algorithm);
    signer.LoadPrivateKeyFile(KeyBase(algorithm) + ".pkcs8");
    return signer;
}

void BM_Sign(benchmark::State& state)
{
    const SignatureAlgorithm algorithm = static_cast<SignatureAlgorithm>(state.range(0));
    state.SetLabel(AlgorithmName(algorithm));
    NullStream trace;
    // Made before the loop, so generating and loading the key are not timed, only Sign is.
    const CCVSignKeyHolder signer = SignerFor(trace, algorithm);
    for (auto _ : state)
        benchmark::DoNotOptimize(signer.Sign(Message));
}
// Both ends count: seven runs, with the values 1 to 7 cast to SignatureAlgorithm.
BENCHMARK(BM_Sign)->DenseRange(1, 7)->Unit(benchmark::kMicrosecond);

void BM_Verify(benchmark::State& state)
{
    const SignatureAlgorithm algorithm = static_cast<SignatureAlgorithm>(state.range(0));
    state.SetLabel(AlgorithmName(algorithm));
    NullStream trace;
    // Signed once, outside the timing, by a temporary holder. KeyBase gets the same algorithm here
    // and for the public key below, so both halves come from one pair; with different pairs Verify
    // would fail.
    const ByteString signature = SignerFor(trace, algorithm).Sign(Message);
    CCVPubKeyHolder holder(trace);
    holder.SetAlgorithm(algorithm);
    holder.LoadPublicKeyFile(KeyBase(algorithm) + ".pub");
    for (auto _ : state) {
        // Testing the result also uses it, so no DoNotOptimize is needed, and a failed check is
        // reported as an error of the benchmark.
        if (!holder.Verify(Message, signature))
            state.SkipWithError("signature not verified");
    }
}
BENCHMARK(BM_Verify)->DenseRange(1, 7)->Unit(benchmark::kMicrosecond);

} // namespace
