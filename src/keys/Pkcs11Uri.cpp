/*
 * Converts key references between URI text and the Pkcs11Uri fields. Parsing cuts off the query,
 * splits the path at semicolons and passes each piece to TakeAttribute, which decodes the value
 * and stores it if the name is known. Malformed input ends in Refuse, which throws, so a returned
 * URI has a token and at least an object or an id.
 */
#include "keys/Pkcs11Uri.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "errors/ExceptionTmpl.h"

using halvern::CTokenException;

namespace {

const std::string Scheme = "pkcs11:";

// RFC 7512's characters that stand for themselves in a path attribute value.
bool IsPathCharacter(char c)
{
    // The semicolon, question mark and percent sign must stay out of this list: the parser splits
    // at the first two and decodes from the third.
    static const std::string others = "-._~:[]@!$'()*+,=&";
    return std::isalnum(static_cast<unsigned char>(c)) || others.find(c) != std::string::npos;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

std::optional<std::string> PercentDecoded(const std::string& value)
{
    std::string decoded;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            decoded += value[i];
            continue;
        }
        // Both digits must lie inside the value: in "ab%4" i is 2 and 2 + 2 reaches the size 4, so
        // it is refused; "ab%41" has size 5 and passes.
        if (i + 2 >= value.size())
            return std::nullopt;
        const int high = HexValue(value[i + 1]);
        const int low = HexValue(value[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%2F" gives 2 * 16 + 15 = 47, a slash. Adding 2 moves to the last digit, and the loop's
        // own step moves past it.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Every byte that keep() refuses as "%XX".
template <typename Bytes, typename Keep>
std::string PercentEncoded(const Bytes& value, Keep keep)
{
    std::string encoded;
    for (const auto c : value) {
        if (keep(static_cast<char>(c))) {
            encoded += static_cast<char>(c);
            continue;
        }
        // Room for the percent sign, two digits and the terminating zero.
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
        encoded += escape;
    }
    return encoded;
}

std::string PercentEncoded(const std::string& value)
{
    return PercentEncoded(value, IsPathCharacter);
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason)
{
    throw HALVERN_ERROR(CTokenException, 10).AddParameter(path).AddParameter(reason);
}

void TakeAttribute(Pkcs11Uri& uri, const std::string& path, const std::string& attribute)
{
    // The first equals sign separates; later ones belong to the value, where they may stand
    // unescaped.
    const std::size_t equals = attribute.find('=');
    if (equals == std::string::npos)
        Refuse(path, "the attribute " + attribute + " has no value");
    const std::string name = attribute.substr(0, equals);
    const std::optional<std::string> value = PercentDecoded(attribute.substr(equals + 1));
    if (!value)
        Refuse(path, "the value of " + name + " has a broken percent escape");
    // Other names are dropped here, though a broken escape in their value has already been
    // refused. A repeated name overwrites the earlier value.
    if (name == "token")
        uri.token = *value;
    else if (name == "object")
        uri.object = *value;
    else if (name == "id")
        uri.id = ByteString(*value);
}

} // namespace

bool IsPkcs11Uri(const std::string& text)
{
    return text.compare(0, Scheme.size(), Scheme) == 0;
}

Pkcs11Uri ParsePkcs11Uri(const std::string& text)
{
    const std::size_t query = text.find('?');
    const std::string path = text.substr(0, query);
    if (!IsPkcs11Uri(path))
        Refuse(path, "it does not begin with pkcs11:");
    if (query != std::string::npos && text.find("pin-value", query) != std::string::npos)
        Refuse(path, "a PIN may not be part of a key reference");
    Pkcs11Uri uri;
    std::size_t start = Scheme.size();
    while (start < path.size()) {
        // Without a further semicolon, find returns npos and the minimum is the end of the path;
        // start then lands beyond it and the loop ends. Empty pieces, as in ";;", are skipped.
        const std::size_t end = std::min(path.find(';', start), path.size());
        if (end > start)
            TakeAttribute(uri, path, path.substr(start, end - start));
        start = end + 1;
    }
    if (uri.token.empty())
        Refuse(path, "it names no token");
    if (uri.object.empty() && uri.id.empty())
        Refuse(path, "it names no object");
    return uri;
}

std::string FormatPkcs11Uri(const Pkcs11Uri& uri)
{
    std::string text = Scheme + "token=" + PercentEncoded(uri.token) + ";object=" + PercentEncoded(uri.object);
    // Nothing is kept as it stands, so the binary id 01 AB becomes "%01%AB".
    if (!uri.id.empty())
        text += ";id=" + PercentEncoded(uri.id, [](char) { return false; });
    return text;
}
