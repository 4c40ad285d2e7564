#pragma once

#include <memory>

#include <cryptopp/cryptlib.h>

#include "bytes/ByteString.h"
#include "bytes/SecretBytes.h"
#include "keys/Catalogue.h"

// The Crypto++ signer and verifier of each signature algorithm, shared by the two key
// holders. The loaders raise Crypto++'s exceptions for key bytes that are not a key of the
// algorithm's family.
struct SignatureScheme {
    // From the DER of a PKCS#8 PrivateKeyInfo.
    std::unique_ptr<CryptoPP::PK_Signer> (*loadSigner)(const SecretBytes& privateKeyInfo);
    // From the DER of an X.509 SubjectPublicKeyInfo.
    std::unique_ptr<CryptoPP::PK_Verifier> (*loadVerifier)(const ByteString& publicKeyInfo);
    // From the public half of the signer's own key.
    std::unique_ptr<CryptoPP::PK_Verifier> (*verifierOf)(const CryptoPP::PK_Signer& signer);
    // The length that decides whether a key can sign with the algorithm (CanSignWithKeyBits):
    // the bits of the base point order of an EC key, of the modulus of an RSA key. Of the
    // signer's key, and of a verifier's key made by loadVerifier.
    int (*signerKeyBits)(const CryptoPP::PK_Signer& signer);
    int (*verifierKeyBits)(const CryptoPP::PK_Verifier& verifier);
    // The hash's name in the refusal ("SHA256").
    const char* hashName;
};

// Raises KeyLengthUnfitForHash (the hash's name and keyBits) when a key whose deciding length is keyBits
// cannot sign with the algorithm: signing refuses exactly what CanSign refuses.
void RefuseUnfitKey(SignatureAlgorithm algorithm, int keyBits);

// nullptr for codes outside 1 to 11.
const SignatureScheme* FindSignatureScheme(SignatureAlgorithm algorithm);

// The verifier of the algorithm for the DER of an X.509 SubjectPublicKeyInfo, kept for
// later calls with the same bytes; nullptr for codes outside 1 to 7. Raises Crypto++'s
// exceptions as loadVerifier does.
// The cache is one per process, the one object the core keeps beside its callers' values,
// and stays so on purpose: it holds only public keys, the verifiers made from them and the
// verdicts on the signatures they checked last (nothing secret, nothing of an operation or a
// folder), its size is bounded (the key used longest ago goes first), and a key checking a folder of certificates gains its tables whichever
// operation or thread asks. It is safe from several threads at once: the entries are guarded
// by a lock, a verifier handed out stays alive while it is used even when the cache drops it,
// and the verifiers are used through const calls whose shared tables have a lock of their own.
std::shared_ptr<const CryptoPP::PK_Verifier> CachedVerifier(SignatureAlgorithm algorithm,
                                                            const ByteString& publicKeyInfo);

// Whether the cached verifier of the key accepts the signature over the message; the verdict
// on one of the last signatures the key checked is given again without checking anew (the
// message and the signature compared whole). Raises as CachedVerifier does; the algorithm must
// have a scheme.
bool VerifyWithCachedKey(SignatureAlgorithm algorithm, const ByteString& publicKeyInfo, const ByteString& message,
                         const ByteString& signature);

// Whether the verifier accepts the signature over the message. A signature of another
// length than the scheme's signature length is not accepted.
bool VerifySignature(const CryptoPP::PK_Verifier& verifier, const ByteString& message,
                     const ByteString& signature);
