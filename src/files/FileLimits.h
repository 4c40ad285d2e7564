#pragma once

#include <cstddef>
#include <string>

// The largest file or input of each kind that the program reads. Each lies far above what a
// real PKI writes (a certificate or key file with a 4096-bit RSA key and every extension
// takes a few KiB) and keeps the memory that one file can make the program take small. A
// file is measured before anything is allocated for it.
namespace FileLimit {

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

// A certificate or a certificate request.
constexpr std::size_t Certificate = 64 * KiB;
// A private or public key file, a sector's public key included.
constexpr std::size_t Key = 64 * KiB;
// The settings file.
constexpr std::size_t Settings = 1 * MiB;
// A certificate description document.
constexpr std::size_t Description = 4 * MiB;
// The terms of usage (text, HTML or PDF) put into a description document, with room left in
// it for the names and addresses.
constexpr std::size_t Terms = 2 * MiB;
// The register, an SQLite database read whole.
constexpr std::size_t Register = 256 * MiB;
// The PIN a PIN file or descriptor holds on its first line.
constexpr std::size_t Pin = 4 * KiB;
// The entries of one folder that a folder scan looks at.
constexpr std::size_t FolderEntries = 10000;

} // namespace FileLimit

// A size in the largest unit that it fills, such as "64 KiB" or "4 MiB"; bytes otherwise.
std::string SizeText(std::size_t bytes);
