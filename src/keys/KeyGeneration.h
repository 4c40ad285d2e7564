#pragma once

#include <optional>
#include <string>

#include "bytes/SecretBytes.h"
#include "keys/Catalogue.h"
#include "keys/DomainParameters.h"

class RandomGenerator;

// New key pairs go straight into a PKCS#8 private key file (owner-only permissions)
// and an X.509 SubjectPublicKeyInfo public key file, each encoded in memory and written
// through the file writer; EC parameters are always explicit. File errors raise Crypto++'s
// own file exceptions.
bool GenerateRsaKeyPair(RandomGenerator& random, const std::string& privateKeyPath,
                        const std::string& publicKeyPath, int modulusBits);
bool GenerateEcKeyPair(RandomGenerator& random, const std::string& privateKeyPath,
                       const std::string& publicKeyPath, CurveId curve);

// A new key pair in memory, as the files above would hold it: the PKCS#8 private key and
// the SubjectPublicKeyInfo public key, both DER. Nothing for an unknown curve.
struct KeyPairDer {
    SecretBytes privateKey;
    std::string publicKey;
};
KeyPairDer NewRsaKeyPair(RandomGenerator& random, int modulusBits);
std::optional<KeyPairDer> NewEcKeyPair(RandomGenerator& random, CurveId curve);
// A new key pair on a curve given by its parameters (one from outside the catalogue),
// which are validated at level 3 first. Nothing when they fail.
std::optional<KeyPairDer> NewEcKeyPair(RandomGenerator& random, const DomainParameters& curve);
