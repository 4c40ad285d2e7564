#pragma once

#include <string>

#include "bytes/ByteString.h"

// The dotted text of the content of an object identifier ("0.4.0.127.0.7.3.1.3.1"); the
// bytes as hexadecimal in brackets when they are no valid identifier.
std::string DottedOid(const ByteString& content);
