#pragma once

#include <functional>
#include <optional>
#include <string>

#include "bytes/ByteString.h"
#include "bytes/SecretBytes.h"
#include "issuing/procedures/IssueFiles.h"
#include "keys/Catalogue.h"
#include "keys/DomainParameters.h"

class CCVSignKeyHolder;
class FileTransaction;
class KeyStore;
class Platform;
class RandomGenerator;

// The size of a new key: an RSA size text, or for ECDSA the hierarchy's curve.
struct KeySize {
    const std::string& text;
    std::optional<DomainParameters> curve;
};
// The size for a key of the algorithm: for ECDSA the curve hierarchyCurve gives (asked for
// only then).
KeySize NewKeySize(SignatureAlgorithm algorithm, const std::string& keySize,
                   const std::function<DomainParameters()>& hierarchyCurve);

// The files of an operation under base and a new key pair for them, staged in transaction
// and not yet written. A key made on a token stages only its public key file, and
// files.privateKey is its URI.
struct NewKeys {
    IssueFiles files;
    SecretBytes privateKey; // empty for a key on a token
    ByteString publicKey;

    // The holder signs with the new key: its bytes move into the holder, kept nowhere else
    // but in the transaction.
    void SignWith(CCVSignKeyHolder& holder, KeyStore& keys, SignatureAlgorithm algorithm);
};
// The new key pair of the algorithm and size, on the token tokenUri names (empty: key
// files); nothing when the operator keeps existing files. A key of that size that cannot sign
// with the algorithm, and a file name the program keeps, are refused before any file is
// written. A certificate with a description writes it beside itself.
std::optional<NewKeys> NewKeyFiles(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                                   KeyStore& keys, IssueOperation operation, const std::string& base,
                                   SignatureAlgorithm algorithm, const KeySize& size, const std::string& tokenUri,
                                   bool withDescription = false);
