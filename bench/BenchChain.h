#pragma once

// Shared by the benchmark programs: the keys and encoded certificates of one CVCA -> DV
// chain (ECDSA on brainpoolP256r1, RSA with 2048 bits), optionally with a run of IS
// certificates under the DV, and the decode-and-verify loop over the DV certificate.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bytes/NullStream.h"
#include "codec/TestKeys.h"

namespace benchchain {

using namespace testkeys;

struct Chain {
    Chain(SignatureAlgorithm algorithm, int inspectionSystems)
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
        if (inspectionSystems == 0)
            return;
        const KeyFiles isKey = MakeKey(random, dir, "is", algorithm, "brainpoolP256r1", 2048);
        for (int i = 0; i < inspectionSystems; ++i) {
            CertificateFields is;
            is.car = dvFields.chr;
            is.chr = "DEIS" + std::to_string(100000 + i).substr(1);
            is.role = RoleInspectionSystem;
            is.algorithm = algorithm;
            isNames.push_back(is.chr);
            isBytes.push_back(Issue(is, isKey, dvKey));
        }
    }

    TempDir dir;
    KeyFiles cvcaKey, dvKey;
    CertificateFields cvcaFields, dvFields;
    ByteString cvcaBytes, dvBytes;
    std::vector<std::string> isNames;
    std::vector<ByteString> isBytes;
};

// Decodes the DV certificate and verifies it with the decoded CVCA certificate.
inline void DecodeAndVerifyDv(benchmark::State& state, const Chain& chain)
{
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

} // namespace benchchain
