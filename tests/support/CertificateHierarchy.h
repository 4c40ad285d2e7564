#pragma once

#include <string>

#include "codec/TestKeys.h"
#include "support/TemporaryDirectory.h"

// The holder references of the three levels of a hierarchy.
struct HierarchyReferences {
    std::string cvca = "DECVCA00001";
    std::string dv = "DEDV000001";
    std::string terminal = "DEIS000001";
};

// A CVCA, a DV under it and an inspection system under the DV: a key pair each in a folder
// ("<prefix>cvca", "<prefix>dv", "<prefix>is" with .pkcs8 and .pub), the fields each
// certificate was made from, and the signed certificates. All three use one algorithm (RSA
// keys of rsaBits, else keys on brainpoolP256r1); the CVCA carries its domain parameters.
struct CertificateHierarchy {
    CertificateHierarchy(RandomGenerator& random, const TemporaryDirectory& folder, SignatureAlgorithm algorithm,
                         const HierarchyReferences& references = {}, const std::string& prefix = "", int rsaBits = 1024)
        : cvcaKey(testkeys::MakeKey(random, folder, prefix + "cvca", algorithm, "brainpoolP256r1", rsaBits)),
          dvKey(testkeys::MakeKey(random, folder, prefix + "dv", algorithm, "brainpoolP256r1", rsaBits)),
          terminalKey(testkeys::MakeKey(random, folder, prefix + "is", algorithm, "brainpoolP256r1", rsaBits)),
          cvcaFields(Fields(references.cvca, references.cvca, RoleCVCA, algorithm)),
          dvFields(Fields(references.cvca, references.dv, RoleDomesticDV, algorithm)),
          terminalFields(Fields(references.dv, references.terminal, RoleInspectionSystem, algorithm)),
          cvca(testkeys::Issue(cvcaFields, cvcaKey, cvcaKey)),
          dv(testkeys::Issue(dvFields, dvKey, cvcaKey)),
          terminal(testkeys::Issue(terminalFields, terminalKey, dvKey))
    {
    }

    testkeys::KeyFiles cvcaKey, dvKey, terminalKey;
    testkeys::CertificateFields cvcaFields, dvFields, terminalFields;
    ByteString cvca, dv, terminal;

private:
    static testkeys::CertificateFields Fields(const std::string& car, const std::string& chr, std::uint8_t role,
                                              SignatureAlgorithm algorithm)
    {
        testkeys::CertificateFields fields;
        fields.car = car;
        fields.chr = chr;
        fields.role = role;
        fields.algorithm = algorithm;
        fields.withDomainParameters = role == RoleCVCA;
        return fields;
    }
};
