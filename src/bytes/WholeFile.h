#pragma once

#include <string>

#include "bytes/ByteString.h"

// A whole file as one byte string. Failure is the result; nothing is raised.

// On failure out stays as it was.
bool ReadWholeFile(const std::string& path, ByteString& out);
// Creates or truncates the file.
bool WriteWholeFile(const ByteString& data, const std::string& path);
