#pragma once

#include <optional>
#include <string>

class CCVCert;
struct PrivateKeyPublicPart;

// Whether a private key file belongs to a certificate. The reasons are ready to follow a
// message ("the key does not belong to DECVCATEST1").

// Why the file is no private key the program can sign with; nothing when it is one.
std::optional<std::string> PrivateKeyFault(const std::string& privateKeyFile);
// Why the private key is not the key of the certificate (including PrivateKeyFault);
// nothing when its public half is the certificate's public key.
std::optional<std::string> KeyOwnershipFault(const std::string& privateKeyFile, const CCVCert& certificate);
// The same for the certificate in a file; nothing as well when that file cannot be read or
// decoded (the certificate is not known).
std::optional<std::string> KeyOwnershipFault(const std::string& privateKeyFile, const std::string& certificateFile);
// Why the public half of the key named keyName (a key on a token) is not the key of the
// certificate in the file; nothing as well when the certificate is not known.
std::optional<std::string> PublicPartFault(const PrivateKeyPublicPart& part, const std::string& keyName,
                                           const std::string& certificateFile);
