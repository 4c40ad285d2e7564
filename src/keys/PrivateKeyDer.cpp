#include "keys/PrivateKeyDer.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include <cryptopp/base64.h>
#include <cryptopp/eccrypto.h>
#include <cryptopp/filters.h>

#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "keys/DerEncoding.h"

namespace {

// A PEM block's label and what lies between its lines.
struct PemBlock {
    std::string_view label;
    std::string_view body;
    std::size_t end = 0; // just after its end line
};

constexpr std::string_view BeginPrefix = "-----BEGIN ";
constexpr std::string_view EndPrefix = "-----END ";
constexpr std::string_view Dashes = "-----";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::size_t SkipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// The PEM block that begins at from (after white space); nothing when none begins there or
// it does not end with the END line of its label.
std::optional<PemBlock> BlockAt(std::string_view text, std::size_t from)
{
    const std::size_t begin = SkipSpace(text, from);
    if (text.substr(begin, BeginPrefix.size()) != BeginPrefix)
        return std::nullopt;
    const std::size_t labelStart = begin + BeginPrefix.size();
    const std::size_t labelEnd = text.find(Dashes, labelStart);
    if (labelEnd == std::string_view::npos)
        return std::nullopt;
    PemBlock block;
    block.label = text.substr(labelStart, labelEnd - labelStart);
    const std::string endLine = std::string(EndPrefix) + std::string(block.label) + std::string(Dashes);
    const std::size_t bodyStart = labelEnd + Dashes.size();
    const std::size_t bodyEnd = text.find(endLine, bodyStart);
    if (bodyEnd == std::string_view::npos)
        return std::nullopt;
    block.body = text.substr(bodyStart, bodyEnd - bodyStart);
    block.end = bodyEnd + endLine.size();
    return block;
}

bool IsBase64(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=' || IsSpace(c);
}

// The base64 body decoded by Crypto++ into a wiping buffer.
SecretBytes Decoded(std::string_view body)
{
    SecretBytes room(body.size() / 4 * 3 + 3);
    CryptoPP::ArraySink* sink = new CryptoPP::ArraySink(room.data(), room.size()); // owned by the decoder
    CryptoPP::StringSource source(reinterpret_cast<const CryptoPP::byte*>(body.data()), body.size(), true,
                                  new CryptoPP::Base64Decoder(sink));
    return SecretBytes(room.data(), static_cast<std::size_t>(sink->TotalPutLength()));
}

// The key block of a PEM text: the last block, after any EC PARAMETERS blocks, followed by
// white space only and holding base64 only. Nothing when the text is no such PEM.
std::optional<SecretBytes> Unarmoured(std::string_view text)
{
    std::optional<PemBlock> block = BlockAt(text, 0);
    while (block && block->label == "EC PARAMETERS")
        block = BlockAt(text, block->end);
    if (!block || SkipSpace(text, block->end) != text.size() ||
        !std::all_of(block->body.begin(), block->body.end(), IsBase64))
        return std::nullopt;
    return Decoded(block->body);
}

// An EC key in the SEC 1 form with its curve, encoded again as PKCS#8; nothing when der is
// no such key.
std::optional<SecretBytes> FromSec1(const SecretBytes& der)
{
    CryptoPP::DL_PrivateKey_EC<CryptoPP::ECP> key;
    try {
        CryptoPP::ArraySource source(der.data(), der.size(), true);
        key.BERDecodePrivateKey(source, false, der.size());
        if (source.MaxRetrievable() != 0)
            return std::nullopt;
        CryptoPP::ByteQueue queue;
        key.Save(queue);
        SecretBytes pkcs8(static_cast<std::size_t>(queue.MaxRetrievable()));
        queue.Get(pkcs8.data(), pkcs8.size());
        return pkcs8;
    } catch (const CryptoPP::Exception&) {
        return std::nullopt;
    }
}

} // namespace

bool ReadPrivateKeyDer(const std::string& path, SecretBytes& der)
{
    SecretBytes content;
    if (!ReadWholeFile(path, FileLimit::Key, content))
        return false;
    std::optional<SecretBytes> unarmoured = Unarmoured(content.View());
    SecretBytes bytes = unarmoured ? std::move(*unarmoured) : std::move(content);
    std::optional<SecretBytes> pkcs8 = FromSec1(bytes);
    der = pkcs8 ? std::move(*pkcs8) : std::move(bytes);
    return true;
}
