#include "keys/Sha256.h"

#include <cryptopp/sha.h>

std::string Sha256Hex(std::string_view bytes)
{
    CryptoPP::byte digest[CryptoPP::SHA256::DIGESTSIZE];
    CryptoPP::SHA256().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const CryptoPP::byte value : digest) {
        text += digits[value >> 4];
        text += digits[value & 0x0F];
    }
    return text;
}
