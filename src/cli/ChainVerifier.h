#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// Checks a certificate chain from the CVCA to its last certificate, link by link: the
// signature (point-only EC keys take the domain parameters of the nearest trust point
// above them), the CAR against the issuer's CHR, the order of the roles (CVCA, link
// certificates, DV, IS), each validity within the issuer's (a link certificate may outlive
// the key that signed it) and rights that the issuer holds too.
class ChainVerifier {
public:
    // The chain that ends in last, built backwards through the certificates in directory
    // whose CHR is the CAR of the one below (a self-signed one is preferred and ends it).
    // Nothing, with the reason in problem, when a link is missing.
    static std::optional<std::vector<std::string>> FindChain(const std::string& directory,
                                                             const std::string& last,
                                                             std::string& problem);

    // One entry per certificate with its findings, and "valid".
    static nlohmann::ordered_json Verify(const std::vector<std::string>& paths);
    static void WriteText(std::ostream& out, const nlohmann::ordered_json& result);
};
