#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "bytes/ByteString.h"
#include "bytes/SecretBytes.h"

// A whole file as one byte string. Failure is the result; nothing is raised.

// A file larger than limit bytes (one of files/FileLimits.h) is refused before anything is
// allocated for it, and so is one that grows while it is read. On failure out stays as it was.
bool ReadWholeFile(const std::string& path, std::size_t limit, ByteString& out);
// The same; on failure reason names the file and why, such as
// "in/dv.cvcert: Permission denied", "in/dir: not a regular file" or
// "in/big.cvcert: 107374182400 bytes, larger than the limit of 64 KiB".
bool ReadWholeFile(const std::string& path, std::size_t limit, ByteString& out, std::string& reason);
// The same for a file of secret bytes (a private key file): they go from the file straight
// into the wiping buffer, through no other buffer.
bool ReadWholeFile(const std::string& path, std::size_t limit, SecretBytes& out);
// Why the file at path is too large to be read whole under limit, such as
// "in/big.pkcs8: 107374182400 bytes, larger than the limit of 64 KiB"; nothing when it is not,
// or when its size cannot be had (reading it then tells why).
std::optional<std::string> OverLimit(const std::string& path, std::size_t limit);
// Replaces the file as a whole through the file writer (files/FileWriter.h).
bool WriteWholeFile(const ByteString& data, const std::string& path);
// The same; on failure reason names the file and the system's reason, such as
// "out/ca.cvcert: No space left on device".
bool WriteWholeFile(const ByteString& data, const std::string& path, std::string& reason);
