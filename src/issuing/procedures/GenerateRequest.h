#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "issuing/frontend/Platform.h"
#include "issuing/procedures/Issued.h"
#include "issuing/procedures/Outcome.h"
#include "issuing/rules/IssueRules.h"
#include "keys/Catalogue.h"

class FileTransaction;
class RandomGenerator;

// A certificate request with a new key pair (DV, IS). The page has read its controls.
struct RequestOrder {
    IssueKind kind = IssueKind::DV;
    std::string country;
    std::string mnemonic;
    std::uint32_t serial = 0;
    std::uint8_t serialDigits = 0;
    SignatureAlgorithm keyAlgorithm = SignatureAlgorithm::None;
    std::string keySize;
    std::string trustPointCertificateFile;
    // The full form names the expected issuer (car, empty when not known) and carries an EC
    // key's domain parameters, so that peers can check the request; the older form has neither.
    bool fullForm = true;
    std::string car;
    // The holder's previous private key; when not empty the request is authenticated with
    // it under the outer CAR previousHolderReference.
    std::string previousPrivateKeyFile;
    std::string previousHolderReference;
    // As in GenerateOrder.
    std::string newKeyToken;
    std::string pkcs11Module;
};
// Holder reference rules, the request save dialog, overwrite question, key pair, request
// and its signatures; then commit runs with what was issued, and the staged files are
// written together with the settings commit staged.
Outcome RunRequest(Platform& platform, RandomGenerator& random, FileTransaction& transaction,
                   const RequestOrder& order, const std::function<void(const Issued&)>& commit);
