#pragma once

#include <optional>
#include <string>

#include <cryptopp/ecp.h>

#include "keys/CVPubKeyHolder.h"
#include "keys/DomainParameters.h"

// The public half of a private key, to compare with the key of a certificate.
struct PrivateKeyPublicPart {
    bool rsa = false;
    RsaPublicKey rsaKey;      // RSA
    CryptoPP::ECPPoint point; // EC
    DomainParameters domain;  // EC
};

// The public half of the PKCS#8 private key in a file (RSA, or EC over a prime field);
// nothing when the file cannot be read or holds no such key.
std::optional<PrivateKeyPublicPart> ReadPrivateKeyPublicPart(const std::string& path);
// The same for the DER of an X.509 SubjectPublicKeyInfo (the public key of a key on a token).
std::optional<PrivateKeyPublicPart> PublicKeyInfoPart(const ByteString& publicKeyInfo);
