#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "issuing/Verdict.h"
#include "keys/Catalogue.h"

// One certificate of a checked chain. Texts taken from the file are as they stand; the
// findings are sentences ready to show, with such texts escaped (EscapeText).
struct ChainLink {
    std::string file;
    bool decoded = false; // false: only file and the finding why are set
    std::string chr;
    std::string car;
    std::uint8_t role = 0;
    std::int64_t effective = 0;
    std::int64_t expiry = 0;
    bool accessDG3 = false;
    bool accessDG4 = false;
    SignatureAlgorithm algorithm{};
    Verdict signature = Verdict::NotChecked;
    // Every rule the certificate breaks; each one makes the chain invalid.
    std::vector<std::string> findings;
};

struct ChainResult {
    std::vector<ChainLink> certificates;
    bool valid = false; // a chain of at least one certificate without findings
};

// Checks a certificate chain from the CVCA to its last certificate, link by link: the
// signature (point-only EC keys take the domain parameters of the nearest trust point
// above them), the CAR against the issuer's CHR, the order of the roles (CVCA, link
// certificates, DV, IS), each validity within the issuer's by the date rules of the pages
// (a link certificate may outlive the key that signed it) and rights that the issuer holds
// too. The check ends at the first certificate that cannot be decoded.
class ChainCheck {
public:
    // The chain that ends in last, built backwards through the certificates in directory
    // whose CHR is the CAR of the one below (a self-signed one is preferred and ends it).
    // Nothing, with the reason in problem, when a link is missing.
    static std::optional<std::vector<std::string>> FindChain(const std::string& directory, const std::string& last,
                                                             std::string& problem);

    static ChainResult Check(const std::vector<std::string>& paths);
};
