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
// A sector key file is an X.509 SubjectPublicKeyInfo or a public key data object (0x7F49,
// EC keys with domain parameters) of the algorithm's family; its hash is over the file's
// bytes as they stand. std::runtime_error with the reason, before anything is added, for a
// file that cannot be read, terms of another kind, a description without both names or one
// that CheckDescription finds a fault in (naming the field, the character and its position,
// or the byte offset where a text stops being UTF-8), a sector key file that holds no such
// key, the same key twice or more than two sector keys.
ByteString AddTerminalExtensions(const TerminalExtensionsOrder& order, SignatureAlgorithm algorithm,
                                 CCVExtensions& extensions);

// Where the description of a certificate file lies: beside it, named ".desc".
std::string DescriptionPath(const std::string& certificatePath);
