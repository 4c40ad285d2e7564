#pragma once

#include <cstdint>
#include <string>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "issuing/rules/IssueRules.h"
#include "keys/Catalogue.h"

class CCVCert;

// What a certificate says of its holder, as its bytes hold it: the register keeps it in
// the certificate's row, and a procedure hands it on with what it issued.
struct CertificateSubject {
    std::string chr;
    std::string car;
    std::uint8_t role = 0;
    TerminalType type = TerminalType::InspectionSystem;
    RightBits rights = 0;
    Validity validity;
    SignatureAlgorithm keyAlgorithm = SignatureAlgorithm::None;
};

CertificateSubject SubjectOf(const CCVCert& certificate);
