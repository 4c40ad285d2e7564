#pragma once

#include <string>
#include <vector>

#include "bytes/ByteString.h"
#include "keys/Catalogue.h"

class CCVExtensions;

// What a terminal certificate refers to by hashes in its extensions: a certificate
// description made of the terms of usage (a .txt, .html or .pdf file) with the names and
// URLs of issuer and subject, and the public keys of one or two sectors (files).
struct TerminalExtensionsOrder {
    std::string termsFile; // empty: no certificate description
    std::string issuerName;
    std::string issuerUrl;
    std::string subjectName;
    std::string subjectUrl;
    std::vector<std::string> sectorKeyFiles; // empty entries are left out
};

// Adds the extensions of the order to extensions, each hash made with the hash function of
// the certificate key's algorithm; the encoded certificate description (empty without one).
// A file that cannot be read, terms of another kind, a description without both names or
// more than two sector keys raise std::runtime_error with the reason.
ByteString AddTerminalExtensions(const TerminalExtensionsOrder& order, SignatureAlgorithm algorithm,
                                 CCVExtensions& extensions);

// Where the description of a certificate file lies: beside it, named ".desc".
std::string DescriptionPath(const std::string& certificatePath);
