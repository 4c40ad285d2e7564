// Certificate codec costs: encode and sign a DV certificate, decode it, and decode and verify
// it against its CVCA, for an ECDSA (brainpoolP256r1, SHA-256) and an RSA (2048 bits,
// PKCS #1 v1.5 SHA-256) chain.

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>

#include "codec/TestKeys.h"
#include "bytes/NullStream.h"

using namespace testkeys;

namespace {

// Keys and the encoded certificates of one chain, made once per family.
struct Chain {
    explicit Chain(SignatureAlgorithm algorithm)
    {
        RandomGenerator random;
        cvcaKey = MakeKey(random, dir, "cvca", algorithm, "brainpoolP256r1", 2048);
        dvKey = MakeKey(random, dir, "dv", algorithm, "brainpoolP256r1", 2048);
        cvcaFields.car = cvcaFields.chr = "DECVCA00001";
        cvcaFields.role = RoleCVCA;
        cvcaFields.algorithm = algorithm;
        cvcaFields.withDomainParameters = true;
        dvFields.car = "DECVCA00001";
        dvFields.chr = "DEDV000001";
        dvFields.role = RoleDomesticDV;
        dvFields.algorithm = algorithm;
        cvcaBytes = Issue(cvcaFields, cvcaKey, cvcaKey);
        dvBytes = Issue(dvFields, dvKey, cvcaKey);
    }

    TempDir dir;
    KeyFiles cvcaKey, dvKey;
    CertificateFields cvcaFields, dvFields;
    ByteString cvcaBytes, dvBytes;
};

Chain& ChainOf(SignatureAlgorithm algorithm)
{
    static Chain ecdsa(SignatureAlgorithm::EcdsaSha256);
    static Chain rsa(SignatureAlgorithm::RsaV15Sha256);
    return algorithm == SignatureAlgorithm::EcdsaSha256 ? ecdsa : rsa;
}

void EncodeAndSignDv(benchmark::State& state, SignatureAlgorithm algorithm)
{
    Chain& chain = ChainOf(algorithm);
    NullStream trace;
    for (auto _ : state) {
        CCVCert dv(trace);
        Prepare(dv, chain.dvFields, chain.dvKey, chain.cvcaKey);
        benchmark::DoNotOptimize(dv.Encode());
    }
}

void DecodeDv(benchmark::State& state, SignatureAlgorithm algorithm)
{
    Chain& chain = ChainOf(algorithm);
    NullStream trace;
    for (auto _ : state) {
        CCVCert dv(trace);
        dv.Decode(chain.dvBytes);
        benchmark::DoNotOptimize(dv.GetSignature());
    }
}

void DecodeAndVerifyDv(benchmark::State& state, SignatureAlgorithm algorithm)
{
    Chain& chain = ChainOf(algorithm);
    NullStream trace;
    CCVCert cvca(trace);
    cvca.Decode(chain.cvcaBytes);
    for (auto _ : state) {
        CCVCert dv(trace);
        dv.Decode(chain.dvBytes);
        if (!dv.Verify(cvca))
            state.SkipWithError("DV certificate does not verify");
    }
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
