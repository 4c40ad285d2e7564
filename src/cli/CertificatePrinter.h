#pragma once

#include <string>

#include <nlohmann/json.hpp>

// Describes a certificate or request file field by field: profile, references, role and
// rights, dates, algorithm, public key and signatures. With an issuer certificate the
// certificate's signature (or a request's outer signature) is checked against it; a
// point-only EC key borrows the domain parameters of the other key.
class CertificatePrinter {
public:
    // issuerPath: empty for none. withTrace: include the decoder's trace lines.
    CertificatePrinter(std::string issuerPath, bool withTrace);

    // Sets the member "error" when a file cannot be read or decoded.
    nlohmann::ordered_json Describe(const std::string& path) const;
    // True when nothing failed: no error and no signature found invalid.
    static bool IsSound(const nlohmann::ordered_json& description);

private:
    std::string m_issuerPath;
    bool m_withTrace;
};
