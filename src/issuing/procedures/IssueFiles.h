#pragma once

#include <string>

// What a procedure writes: the private key file, the public key file and the certificate
// or request file, named after the base path the operator chose.
enum class IssueOperation {
    GenerateCvca, // "%s.cvcert"; RSA keys "%s_RSA%d.cvcert"
    Generate,     // "%s.cvcert" (link, DV, IS certificates)
    Request,      // "%s_Req.cvcert"
};
struct IssueFiles {
    std::string privateKey;
    std::string publicKey;
    std::string output;
    // The certificate description beside a terminal certificate that refers to one; empty
    // when there is none.
    std::string description;
};
// The base is taken as chosen: no extension is added or removed.
IssueFiles IssueFileNames(IssueOperation operation, const std::string& base, bool rsaFamily, int rsaBits);

// The file name part of a key path: the text after the last '/', the whole text without one.
std::string KeyFileName(const std::string& path);
