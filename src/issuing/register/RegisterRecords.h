#pragma once

#include <optional>
#include <string>
#include <vector>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "config/Register.h"
#include "issuing/register/CertificateSubject.h"

// The rows of the register, made from the files as they are written or read.

// A certificate's row from its encoded bytes; throws when they are no certificate.
IssuedCertificate IssuedRow(const std::string& bytes, const std::string& path, const std::string& keyReference,
                            const RegisterStamp& stamp);
// The same from what the bytes say of the holder, known already.
IssuedCertificate IssuedRow(const CertificateSubject& subject, const std::string& bytes, const std::string& path,
                            const std::string& keyReference, const RegisterStamp& stamp);
// A file taken over from elsewhere, with the SHA-256 of its bytes as they are now; a key on a
// token by its URI, without a hash.
ImportedFile ImportedRow(const std::string& kind, const std::string& chr, const std::string& path,
                         const RegisterStamp& stamp);
// A request as received or written.
ReceivedRequest RequestRow(const std::string& chr, const std::string& bytes, const std::string& path,
                           const std::string& checks, const std::string& decision, const RegisterStamp& stamp);
// The names of the settings values whose lines differ between two settings file texts,
// separated by spaces.
std::string ChangedSettingNames(const std::string& before, const std::string& after);
// A path as the register keeps it: absolute, without "." and "..".
std::string RegisterPathOf(const std::string& path);
// A key reference as the register keeps it: a key on a token by its PKCS#11 URI (stored
// normalized, see KeyStore::StoredReference), a key file by its path (RegisterPathOf).
std::string RegisterKeyReferenceOf(const std::string& reference);
// An inspection system's rights: "DG3 DG4", "DG3", "DG4" or "none"; another type's the
// options of its rights, separated by blanks, or "none".
std::string RightsText(TerminalType type, RightBits rights);
// The names of the rights a certificate of the register holds (the English texts of its
// type's rights, in their order), read from its bytes; nothing when they are no certificate.
std::optional<std::vector<std::string>> RightNames(const IssuedCertificate& certificate);
