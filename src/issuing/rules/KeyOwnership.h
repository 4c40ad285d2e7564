#pragma once

#include <string>

#include "errors/Fault.h"

class CCVCert;
class ProvenKeys;
struct PrivateKeyPublicPart;

// Whether a private key belongs to a certificate. The reasons are ready to follow a message
// ("the key does not belong to DECVCATEST1"). A key file proves it by signing a fresh
// challenge that the certificate's public key verifies; a public key file beside it proves
// nothing and is not read.

// Why the file is no private key the program can sign with; nothing when it is one.
Fault PrivateKeyFault(const std::string& privateKeyFile);
// Why the private key is not the key of the certificate (including PrivateKeyFault);
// nothing when it signs what the certificate's key verifies.
Fault KeyOwnershipFault(const std::string& privateKeyFile, const CCVCert& certificate);
// The same, where the operations run together have proven keys already: a file proven to
// belong to the certificate's key, and not changed since, is not proven again; one proven now
// joins them.
Fault KeyOwnershipFault(const std::string& privateKeyFile, const CCVCert& certificate, ProvenKeys& proven);
// The same for the certificate in a file; a certificate file that cannot be read or decoded
// is a fault with its reason. Without a certificate file only the key is checked.
Fault KeyOwnershipFault(const std::string& privateKeyFile, const std::string& certificateFile);
// Why the public half of the key named keyName (a key on a token, whose public key the token
// gives) is not the key of the certificate in the file; a certificate file that cannot be
// read or decoded is a fault with its reason, no certificate file none.
Fault PublicPartFault(const PrivateKeyPublicPart& part, const std::string& keyName, const std::string& certificateFile);
// The same for a certificate decoded already.
Fault PublicPartFault(const PrivateKeyPublicPart& part, const std::string& keyName, const CCVCert& certificate);
