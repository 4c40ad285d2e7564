#pragma once

#include <random>
#include <string>
#include <string_view>

#include "files/FileWriter.h"

// The system calls and path helpers that the file writer, the file transaction and the
// folder lock share.

// A failed step with the file and the system's reason for errno value error.
FileWriter::Failure SystemFailure(FileWriter::Failure::Step step, const std::string& path, int error);

// The folder a path lies in: "." for a bare name.
std::string DirectoryOf(const std::string& path);
// The name part of a path: the text after the last '/'.
std::string NameOf(const std::string& path);
// The file name in directory ("." when it is empty), with one '/' between them.
std::string PathInFolder(const std::string& directory, const std::string& name);

// Writes every byte, going on after short writes and interruptions; false with errno.
bool WriteAll(int fd, std::string_view bytes);

// Makes the renames in a folder last; the new content is in place whether or not this
// succeeds.
void SyncDirectory(const std::string& directory);

// A random name ending for temporary files: a dot and eight hexadecimal digits.
std::string RandomEnding(std::random_device& random);
