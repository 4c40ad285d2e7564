#pragma once

#include <optional>
#include <string>

// Base64 (RFC 4648, with padding) through OpenSSL's codec.

// The bytes of a base64 text; white space anywhere is passed over. Nothing when the text
// holds another character, misplaced padding, or a length that is no multiple of four.
std::optional<std::string> DecodeBase64(const std::string& text);
std::string EncodeBase64(const std::string& bytes);
