#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/Register.h"
#include "errors/Fault.h"

// Where a certificate of the register stands at a moment: valid, expiring within
// SoonExpiringDays, expired, or not yet valid (before its effective date).
enum class ExpiryState { Valid, ExpiringSoon, Expired, NotYetValid };
constexpr int SoonExpiringDays = 30;
ExpiryState ExpiryAt(const IssuedCertificate& certificate, std::int64_t now, int soonDays = SoonExpiringDays);
// "valid", "expiring soon", "expired", "not yet valid".
const char* ExpiryWord(ExpiryState state);

// Which certificates of the register to show; every unset part lets all pass.
struct RegisterFilter {
    std::optional<std::string> role;   // "CVCA", "DV", "IS", "AT" or "ST", any case; "DV" takes both kinds
    std::optional<std::string> holder; // a part of the CHR, any case
    std::optional<int> expiringWithinDays; // not expired, and expiring within so many days
    bool expired = false;                  // only the expired ones
    bool notYetValid = false;              // only those before their effective date
};
std::vector<IssuedCertificate> SelectCertificates(const std::vector<IssuedCertificate>& certificates,
                                                  const RegisterFilter& filter, std::int64_t now);

// The certificates of the register with that CHR, in the order they were recorded.
std::vector<IssuedCertificate> CertificatesOf(const Register& entries, const std::string& chr);

// The files of the chain that ends in certificate, from the trust point down, found in the
// register by CAR = CHR (the latest of several with one CHR); it ends early where the
// register holds no issuer.
std::vector<std::string> ChainFiles(const Register& entries, const IssuedCertificate& certificate);

// The same for the latest certificate of the register with that CHR; empty when it holds none.
std::vector<std::string> ChainFilesOf(const Register& entries, const std::string& chr);

// The register's row of the certificate a file holds now (found by its SHA-256); nothing
// when the register does not hold it.
std::optional<IssuedCertificate> RegisteredAs(const Register& entries, const std::string& file);


// Certificates of a folder taken into the register: each regular file that decodes as a
// CV certificate, whose SHA-256 the register does not hold yet, and whose signature verifies
// with the key of its issuer (a certificate of the register, or one of the folder taken in
// the same way, with the CHR its CAR names; a self-signed one with its own key). Files are
// taken by name, an issuer before the certificates below it. A private key file beside one
// (same base name, ".pkcs8") is its key reference.
struct FolderImport {
    Fault problem;                    // why the folder cannot be read; then nothing is taken
    std::vector<std::string> added;   // the files taken in
    std::vector<std::string> known;   // already in the register
    std::vector<std::pair<std::string, std::string>> refused; // certificates that do not verify, why
    std::vector<std::string> skipped; // no certificate
    std::vector<std::string> notes;   // folder entries that could not be read, why
};
FolderImport ImportFolder(Register& entries, const std::string& directory, const RegisterStamp& stamp);
