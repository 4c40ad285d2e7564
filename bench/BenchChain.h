#pragma once

// Shared by the benchmark programs: the keys and encoded certificates of one CVCA -> DV -> IS
// hierarchy (ECDSA on brainpoolP256r1, RSA with 2048 bits), optionally with a run of more IS
// certificates under the DV, and the decode-and-verify loop over the DV certificate.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bytes/NullStream.h"
#include "support/CertificateHierarchy.h"

namespace benchchain {

using namespace testkeys;

struct Chain {
    Chain(SignatureAlgorithm algorithm, int inspectionSystems) : hierarchy(random, dir, algorithm, {}, "", 2048)
    {
        for (int i = 0; i < inspectionSystems; ++i) {
            CertificateFields is = hierarchy.terminalFields;
            is.chr = "DEIS" + std::to_string(100000 + i).substr(1);
            isNames.push_back(is.chr);
            isBytes.push_back(Issue(is, hierarchy.terminalKey, hierarchy.dvKey));
        }
    }

    TemporaryDirectory dir;
    RandomGenerator random;
    CertificateHierarchy hierarchy;
    std::vector<std::string> isNames;
    std::vector<ByteString> isBytes;
};

// Decodes the DV certificate and verifies it with the decoded CVCA certificate.
inline void DecodeAndVerifyDv(benchmark::State& state, const Chain& chain)
{
    NullStream trace;
    CCVCert cvca(trace);
    cvca.Decode(chain.hierarchy.cvca);
    for (auto _ : state) {
        CCVCert dv(trace);
        dv.Decode(chain.hierarchy.dv);
        if (!dv.Verify(cvca))
            state.SkipWithError("DV certificate does not verify");
    }
}

} // namespace benchchain
