#pragma once

#include <string>

#include "bytes/ByteString.h"

// A key on a PKCS#11 token named as in RFC 7512: "pkcs11:token=CVCA;object=DECVCATEST1".
// The path attributes token, object and id are kept (percent-decoded); other path
// attributes and the query (module-path, pin-source, ...) are not used. A PIN in the URI
// (pin-value, in the path or the query) is refused, since key references are stored in the
// settings and the register.
struct Pkcs11Uri {
    std::string token;
    std::string object;
    ByteString id;
};

// Whether text is a PKCS#11 URI rather than a file path.
bool IsPkcs11Uri(const std::string& text);
// Whether text is a PKCS#11 URI with a PIN (pin-value) in its path or its query.
bool Pkcs11UriHoldsPin(const std::string& text);
// Raises CTokenException 10 for a text that is no URI with a token and an object or id, that
// repeats a path attribute or holds a PIN. The message names the path part only, and never
// a PIN.
Pkcs11Uri ParsePkcs11Uri(const std::string& text);
// "pkcs11:token=...;object=...;id=..." in this order, object and id only when not empty:
// the characters outside RFC 7512's unreserved set percent-encoded with upper-case hex
// digits, every byte of id percent-encoded.
std::string FormatPkcs11Uri(const Pkcs11Uri& uri);
// The key reference as it is stored: the URI parsed and written again, so that one key has
// one text (attribute order, percent-encoding; other attributes and the query dropped).
// Raises as ParsePkcs11Uri.
std::string NormalizedPkcs11Uri(const std::string& text);
