#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "issuing/rules/IssueRules.h"
#include "keys/Catalogue.h"

// What a certificate about to be signed will hold, as the operator confirms it: who issues
// it to whom, the role and rights, the dates, the algorithm, the holder's key and the key
// that signs it.
struct SigningSummary {
    std::string holder;
    std::string car;
    std::uint8_t role = 0;
    TerminalType type = TerminalType::InspectionSystem;
    RightBits rights = 0;
    Validity validity;
    SignatureAlgorithm algorithm = SignatureAlgorithm::None;
    // The holder's public key as the procedure describes it (a new key, the request's key).
    std::string key;
    // The name of the private key that signs (KeyStore::KeyName); empty when the new key signs
    // its own certificate.
    std::string signingKey;
    // A warning that goes with it (WeakTrustPointKeyWarning); nothing when none.
    std::optional<std::string> warning;
};

// One line per value ("Holder: DEDVTEST1", "Rights: Read DG 3 (Fingerprint), ..."), lines
// broken by CR LF; texts taken from files are escaped.
std::string SigningSummaryText(const SigningSummary& summary);
