#pragma once

#include <optional>
#include <string>

#include <cryptopp/ecp.h>

#include "keys/CVPubKeyHolder.h"
#include "keys/DomainParameters.h"

// The public half of a key on a token, as the token gives it, to compare with the key of a
// certificate.
struct PrivateKeyPublicPart {
    bool rsa = false;
    RsaPublicKey rsaKey;      // RSA
    CryptoPP::ECPPoint point; // EC
    DomainParameters domain;  // EC
};

// The public half in the DER of an X.509 SubjectPublicKeyInfo; nothing when it holds no RSA
// or prime-field EC key.
std::optional<PrivateKeyPublicPart> PublicKeyInfoPart(const ByteString& publicKeyInfo);

// What a private key file (in a form ReadPrivateKeyDer reads) tells without its secret: the key family and, for EC, the
// curve's parameters.
struct PrivateKeyKind {
    bool rsa = false;
    DomainParameters domain; // EC
};

// The kind of the private key in a file; nothing when the file cannot be read or holds no RSA
// or prime-field EC private key.
std::optional<PrivateKeyKind> ReadPrivateKeyKind(const std::string& path);

// Whether the private key in the file is the private half of key: the private key signs a
// fresh random challenge with key's algorithm (Crypto++'s signer, as every signature is made)
// and key verifies it. A point-only EC key is completed with the private key's curve first.
// The private key goes through Crypto++ only; no public half is computed from it. Raises the
// signer's CKeyHolderException when the key cannot sign with the algorithm (KeyLengthUnfitForHash).
bool SignsFor(const std::string& privateKeyFile, const CCVPubKeyHolder& key);
