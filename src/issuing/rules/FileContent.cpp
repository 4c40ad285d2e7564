#include "issuing/rules/FileContent.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "bytes/NullStream.h"
#include "errors/FailureText.h"
#include "issuing/display/DisplayText.h"
#include "text/DisplayLanguage.h"

namespace {

bool StartsWith(const ByteString& bytes, const std::string& start)
{
    return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
}

template <typename Decoder>
bool Decodes(const ByteString& bytes)
{
    NullStream trace;
    Decoder decoder(trace);
    try {
        decoder.Decode(bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool IsText(const ByteString& bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t byte) {
        return byte >= 0x20 || byte == '\n' || byte == '\r' || byte == '\t';
    });
}

// What a file holds that is not what was asked for, in words that follow "it holds".
std::string ContentOf(const ByteString& bytes)
{
    if (bytes.empty())
        return Translate("nothing");
    if (Decodes<CCVCert>(bytes))
        return Translate("a CV certificate");
    if (Decodes<CCVReqCert>(bytes))
        return Translate("a certificate request");
    if (StartsWith(bytes, "-----BEGIN ")) {
        const std::string text(bytes.begin(), bytes.end());
        const std::size_t end = text.find("-----", 11);
        return TranslateFilled("a PEM file (%1)", {EscapeText(text.substr(11, end == std::string::npos ? 0 : end - 11))});
    }
    if (bytes[0] == 0x30)
        return Translate("a DER structure such as a key or an X.509 object");
    if (StartsWith(bytes, std::string("SQLite format 3", 16)))
        return Translate("an SQLite database");
    if (IsText(bytes))
        return Translate("text");
    return Translate("data of another kind");
}

// Why the bytes do not decode with decoder, a sentence naming the file; nothing when they do.
template <typename Decoder>
Fault DecodeFault(const std::string& file, const ByteString& bytes, Decoder& decoder, const char* expected)
{
    try {
        decoder.Decode(bytes);
        return {};
    } catch (const std::exception& failure) {
        // A file that begins as one but cannot be read is damaged; another holds something else.
        const bool damaged = StartsWith(bytes, std::string("\x7F\x21", 2)) && !Decodes<CCVCert>(bytes) &&
            !Decodes<CCVReqCert>(bytes);
        if (damaged)
            return Fault(TranslateFilled("The file %1 cannot be read as %2: %3",
                                         {EscapeText(file), Translate(expected), FailureText(failure)}));
        return Fault(TranslateFilled("The file %1 is not %2: it holds %3.", {EscapeText(file), Translate(expected), ContentOf(bytes)}));
    }
}

} // namespace

Fault CertificateFileFault(const std::string& file, const ByteString& bytes, CCVCert& certificate)
{
    return DecodeFault(file, bytes, certificate, "a CV certificate");
}

Fault RequestFileFault(const std::string& file, const ByteString& bytes, CCVReqCert& request)
{
    return DecodeFault(file, bytes, request, "a certificate request");
}
