// Decoding and verifying certificates in process, side by side with OpenPACE's libeac
// (CVC_d2i_CVC_CERT + CVC_verify_signature) on the same bytes:
// - a DV certificate against its CVCA's key, for ECDSA SHA-256 on brainpoolP256r1 and for
//   RSA v1.5 SHA-256 with 2048 bits;
// - a run of IS certificates under one DV, each against the DV's key completed with the
//   CVCA's domain parameters, as a folder check does.
// bench/side_by_side.sh reads the figures and prints the ratios.
//
// usage: bench_libeac [Google Benchmark flags]
//        bench_libeac --write-folder DIR COUNT   CVCA, DV and COUNT IS certificates, files
//                                                named after their CHR (cvc-print --cvc-dir)

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <eac/cv_cert.h>
#include <eac/eac.h>
#include <openssl/evp.h>

#include "BenchChain.h"

using namespace benchchain;

namespace {

constexpr int BenchInspectionSystems = 200;

Chain& ChainOf(SignatureAlgorithm algorithm)
{
    static Chain ecdsa(SignatureAlgorithm::EcdsaSha256, BenchInspectionSystems);
    static Chain rsa(SignatureAlgorithm::RsaV15Sha256, 0);
    return algorithm == SignatureAlgorithm::EcdsaSha256 ? ecdsa : rsa;
}

// Ours: decode the DV certificate and verify it with the decoded CVCA certificate.
void KestrumDecodeAndVerifyDv(benchmark::State& state, SignatureAlgorithm algorithm)
{
    DecodeAndVerifyDv(state, ChainOf(algorithm));
}

struct CertificateFree {
    void operator()(CVC_CERT* certificate) const { CVC_CERT_free(certificate); }
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using LibeacCertificate = std::unique_ptr<CVC_CERT, CertificateFree>;
using LibeacKey = std::unique_ptr<EVP_PKEY, KeyFree>;

LibeacCertificate LibeacDecode(const ByteString& bytes)
{
    const unsigned char* in = bytes.data();
    return LibeacCertificate(CVC_d2i_CVC_CERT(nullptr, &in, static_cast<long>(bytes.size())));
}

// Theirs: the same with the CVCA's key taken from its certificate once.
void LibeacDecodeAndVerifyDv(benchmark::State& state, SignatureAlgorithm algorithm)
{
    Chain& chain = ChainOf(algorithm);
    EAC_init();
    const LibeacCertificate cvca = LibeacDecode(chain.hierarchy.cvca);
    const LibeacKey key(cvca ? CVC_pubkey2pkey(cvca.get(), nullptr, nullptr) : nullptr);
    if (!key) {
        state.SkipWithError("libeac cannot read the CVCA certificate");
        return;
    }
    const int protocol = OBJ_obj2nid(cvca->body->public_key->oid);
    for (auto _ : state) {
        const LibeacCertificate dv = LibeacDecode(chain.hierarchy.dv);
        if (!dv || CVC_verify_signature(dv.get(), protocol, key.get()) != 1)
            state.SkipWithError("libeac does not verify the DV certificate");
    }
}

// Ours, per IS certificate of the run: decode it and verify it with the DV's key, which
// takes the CVCA's domain parameters, as a chain check does for every certificate.
void KestrumVerifyIsRun(benchmark::State& state)
{
    Chain& chain = ChainOf(SignatureAlgorithm::EcdsaSha256);
    NullStream trace;
    CCVCert cvca(trace);
    cvca.Decode(chain.hierarchy.cvca);
    CCVCert dv(trace);
    dv.Decode(chain.hierarchy.dv);
    dv.PublicKey().SetDomainParameters(cvca.PublicKey().GetDomainParameters());
    std::size_t next = 0;
    for (auto _ : state) {
        CCVCert is(trace);
        is.Decode(chain.isBytes[next]);
        if (!is.Verify(dv))
            state.SkipWithError("IS certificate does not verify");
        next = (next + 1) % chain.isBytes.size();
    }
}

void WriteFile(const std::string& path, const ByteString& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// The trust folder of cvc-print (issuers named after their CHR) with the IS certificates
// beside it, ECDSA SHA-256 on brainpoolP256r1.
int WriteFolder(const std::string& directory, int count)
{
    const Chain chain(SignatureAlgorithm::EcdsaSha256, count);
    WriteFile(directory + "/DECVCA00001", chain.hierarchy.cvca);
    WriteFile(directory + "/DEDV000001", chain.hierarchy.dv);
    for (std::size_t i = 0; i < chain.isBytes.size(); ++i)
        WriteFile(directory + "/" + chain.isNames[i] + ".cvcert", chain.isBytes[i]);
    return 0;
}

} // namespace

BENCHMARK_CAPTURE(KestrumDecodeAndVerifyDv, ecdsa, SignatureAlgorithm::EcdsaSha256)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LibeacDecodeAndVerifyDv, ecdsa, SignatureAlgorithm::EcdsaSha256)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(KestrumDecodeAndVerifyDv, rsa2048, SignatureAlgorithm::RsaV15Sha256)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LibeacDecodeAndVerifyDv, rsa2048, SignatureAlgorithm::RsaV15Sha256)->Unit(benchmark::kMicrosecond);
BENCHMARK(KestrumVerifyIsRun)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--write-folder") == 0)
        return WriteFolder(argv[2], std::atoi(argv[3]));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
