/*
 * Turns the text of a PKCS#11 key reference into its token, object and id, and writes these back
 * in one fixed form. Parsing splits the text into path and query attributes, refuses a PIN, then
 * checks the scheme and repeated names before it decodes values and asks for a token with an
 * object or id. Formatting escapes the decoded values again, so parsing and then formatting gives
 * references with the same three values one spelling.
 */
#include "keys/Pkcs11Uri.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <vector>

#include "errors/ExceptionTmpl.h"

using halvern::CTokenException;

namespace {

const std::string Scheme = "pkcs11:";

// RFC 7512's characters that stand for themselves in a path attribute value.
bool IsPathCharacter(char c)
{
    // Leaves out ';', which separates path attributes, and '%', which begins an escape, so both
    // are written as escapes.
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
        // Both digits must be there: in "%4" index 2 equals the size, and the text is refused
        // instead of read past its end.
        if (i + 2 >= value.size())
            return std::nullopt;
        const int high = HexValue(value[i + 1]);
        const int low = HexValue(value[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // "%C3" gives 12 * 16 + 3 = 195, one raw byte. The two digits are skipped here, the '%' by
        // the loop.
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
        char escape[4];
        // Without the unsigned cast a negative char would keep its sign when widened and print
        // more than two digits.
        std::snprintf(escape, sizeof escape, "%%%02X", static_cast<unsigned char>(c));
        encoded += escape;
    }
    return encoded;
}

std::string PercentEncoded(const std::string& value)
{
    return PercentEncoded(value, IsPathCharacter);
}

// Does not return, so callers may go on without an else, as where TakeAttribute dereferences the
// decoded value.
[[noreturn]] void Refuse(const std::string& path, const std::string& reason)
{
    throw HALVERN_ERROR(CTokenException, halvern::CTokenErrorCodes::InvalidUri).AddParameter(path).AddParameter(reason);
}

// The attributes of a path or query part, split at the separator.
std::vector<std::string> Attributes(const std::string& part, char separator)
{
    std::vector<std::string> attributes;
    std::size_t start = 0;
    while (start < part.size()) {
        // After the last separator find gives npos, capped here at the size. Empty pieces are
        // dropped: "a;;b" gives a and b.
        const std::size_t end = std::min(part.find(separator, start), part.size());
        if (end > start)
            attributes.push_back(part.substr(start, end - start));
        start = end + 1;
    }
    return attributes;
}

std::string NameOf(const std::string& attribute)
{
    // Without a '=' the whole attribute is the name, so a bare "pin-value" still counts as a PIN.
    return attribute.substr(0, attribute.find('='));
}

bool IsPin(const std::string& attribute)
{
    std::string name = NameOf(attribute);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name == "pin-value";
}

// The attributes of a URI's path (after the scheme) and of its query.
struct UriAttributes {
    explicit UriAttributes(const std::string& text)
    {
        const std::size_t query = text.find('?');
        const std::string path = text.substr(0, query);
        if (IsPkcs11Uri(path))
            this->path = Attributes(path.substr(Scheme.size()), ';');
        if (query != std::string::npos)
            this->query = Attributes(text.substr(query + 1), '&');
    }

    bool HoldPin() const
    {
        return std::any_of(path.begin(), path.end(), IsPin) || std::any_of(query.begin(), query.end(), IsPin);
    }

    std::vector<std::string> path;
    std::vector<std::string> query;
};

// A key reference with a PIN is refused wherever the PIN stands, and the refusal shows the
// path without it, so that the PIN reaches no message.
void RefusePin(const UriAttributes& attributes)
{
    if (!attributes.HoldPin())
        return;
    // Rebuilt from the other path attributes, without the query:
    // "pkcs11:token=A;pin-value=1;object=B" is shown as "pkcs11:token=A;object=B".
    std::string shown = Scheme;
    for (const std::string& attribute : attributes.path) {
        if (!IsPin(attribute))
            shown += (shown == Scheme ? "" : ";") + attribute;
    }
    Refuse(shown, "a PIN (pin-value) may not be part of a key reference");
}

void TakeAttribute(Pkcs11Uri& uri, const std::string& path, const std::string& attribute)
{
    // Only the first '=' splits: "token=a=b" has the value "a=b".
    const std::size_t equals = attribute.find('=');
    if (equals == std::string::npos)
        Refuse(path, "the attribute " + attribute + " has no value");
    const std::string name = attribute.substr(0, equals);
    const std::optional<std::string> value = PercentDecoded(attribute.substr(equals + 1));
    if (!value)
        Refuse(path, "the value of " + name + " has a broken percent escape");
    // Other names fall through unused, although their values had to decode as well.
    if (name == "token")
        uri.token = *value;
    else if (name == "object")
        uri.object = *value;
    else if (name == "id")
        uri.id = ByteString(*value);
}

// RFC 7512 allows each path attribute once.
void RefuseRepeatedAttributes(const std::string& path, const std::vector<std::string>& attributes)
{
    // Names are compared as written, and those of attributes that are not kept count too.
    std::set<std::string> names;
    for (const std::string& attribute : attributes) {
        if (!names.insert(NameOf(attribute)).second)
            Refuse(path, "the attribute " + NameOf(attribute) + " is given twice");
    }
}

} // namespace

bool IsPkcs11Uri(const std::string& text)
{
    // A text shorter than the scheme compares unequal without raising. Case counts: "PKCS11:" does
    // not match.
    return text.compare(0, Scheme.size(), Scheme) == 0;
}

bool Pkcs11UriHoldsPin(const std::string& text)
{
    return UriAttributes(text).HoldPin();
}

Pkcs11Uri ParsePkcs11Uri(const std::string& text)
{
    const std::size_t query = text.find('?');
    const std::string path = text.substr(0, query);
    const UriAttributes attributes(text);
    // Comes before the other checks because their messages quote the path and its attributes.
    RefusePin(attributes);
    if (!IsPkcs11Uri(path))
        Refuse(path, "it does not begin with pkcs11:");
    RefuseRepeatedAttributes(path, attributes.path);
    Pkcs11Uri uri;
    for (const std::string& attribute : attributes.path)
        TakeAttribute(uri, path, attribute);
    if (uri.token.empty())
        Refuse(path, "it names no token");
    // An empty value counts as absent, so "object=" alone does not name an object.
    if (uri.object.empty() && uri.id.empty())
        Refuse(path, "it names no object");
    return uri;
}

std::string FormatPkcs11Uri(const Pkcs11Uri& uri)
{
    std::string text = Scheme + "token=" + PercentEncoded(uri.token);
    if (!uri.object.empty())
        text += ";object=" + PercentEncoded(uri.object);
    // The id is raw bytes, so none stands for itself: 0x41 becomes "%41", not "A".
    if (!uri.id.empty())
        text += ";id=" + PercentEncoded(uri.id, [](char) { return false; });
    return text;
}

std::string NormalizedPkcs11Uri(const std::string& text)
{
    return FormatPkcs11Uri(ParsePkcs11Uri(text));
}
