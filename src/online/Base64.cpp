/*
 * Converts between bytes and padded base64 with OpenSSL's block functions, and itself checks the
 * characters and the padding before decoding.
 */
#include "online/Base64.h"

#include <algorithm>
#include <cctype>

#include <openssl/evp.h>

namespace {

bool IsBase64Character(unsigned char c)
{
    return std::isalnum(c) != 0 || c == '+' || c == '/';
}

} // namespace

std::optional<std::string> DecodeBase64(const std::string& text)
{
    std::string packed;
    packed.reserve(text.size());
    for (const unsigned char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        packed.push_back(static_cast<char>(c));
    }
    if (packed.size() % 4 != 0)
        return std::nullopt;
    // "TQ==" gives 4 - 1 - 1 = 2. For an empty text npos wraps the sum round to 0; for "====" it
    // gives 4, which is refused below.
    const std::size_t padding = packed.size() - packed.find_last_not_of('=') - 1;
    if (packed.empty())
        return std::string();
    if (padding > 2 || !std::all_of(packed.begin(), packed.end() - static_cast<std::ptrdiff_t>(padding),
                                    [](char c) { return IsBase64Character(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    std::string bytes(packed.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                       reinterpret_cast<const unsigned char*>(packed.data()),
                                       static_cast<int>(packed.size()));
    if (length < 0)
        return std::nullopt;
    // EVP_DecodeBlock counts padding as decoded zero bytes: "TQ==" returns 3, and taking off 2
    // leaves the one real byte.
    bytes.resize(static_cast<std::size_t>(length) - padding);
    return bytes;
}

std::string EncodeBase64(const std::string& bytes)
{
    // One more than the text needs, for the NUL that EVP_EncodeBlock appends: one byte takes 4 +
    // 1, cut back to 4 below.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}
