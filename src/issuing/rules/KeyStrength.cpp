/*
 * Measures a key size against the minimum of its algorithm's family and words the warning.
 * Whatever is not ECDSA is held to the RSA minimum.
 */
#include "issuing/rules/KeyStrength.h"

#include "text/DisplayLanguage.h"

std::optional<std::string> WeakTrustPointKeyWarning(SignatureAlgorithm algorithm, int bits)
{
    const bool ec = IsEcdsaAlgorithm(algorithm);
    const int minimum = ec ? MinTrustPointEcBits : MinTrustPointRsaBits;
    // A 256-bit EC key passes (256 >= 250); a 2048-bit RSA key does not.
    if (bits >= minimum)
        return std::nullopt;
    return TranslateFilled("a trust point key of %1 bits is below the %2 bits that BSI TR-02102-1 asks of new %3 keys since 2023; CVCA policies may refuse it",
                           {std::to_string(bits), std::to_string(minimum), ec ? "EC" : "RSA"});
}
