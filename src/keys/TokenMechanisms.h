#pragma once

#include <cstddef>
#include <string>

#include <p11-kit/pkcs11.h>

#include "bytes/ByteString.h"
#include "keys/Catalogue.h"

// How a token signs with each algorithm: the mechanism and the bytes handed to it. The
// hash is always taken here, so that a token needs no hashing mechanisms: ECDSA signs the
// hash (CKM_ECDSA), RSA PKCS #1 v1.5 the DigestInfo of the hash (CKM_RSA_PKCS), RSA PSS the
// hash with MGF1 over the same hash and a salt as long as the hash (CKM_RSA_PKCS_PSS).
// Used inside keys/ only.
struct TokenMechanism {
    bool rsa;
    CK_MECHANISM_TYPE mechanism;
    const char* mechanismName;
    // For PSS: the hash and mask generation parameters; CKM_VENDOR_DEFINED otherwise.
    CK_MECHANISM_TYPE pssHash;
    CK_RSA_PKCS_MGF_TYPE pssMgf;
    std::size_t hashBytes;
    // The bytes the mechanism signs for the message.
    ByteString (*input)(const ByteString& message);
};

// nullptr outside the catalogue.
const TokenMechanism* FindTokenMechanism(SignatureAlgorithm algorithm);
