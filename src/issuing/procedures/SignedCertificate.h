#pragma once

#include <optional>
#include <string>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "issuing/procedures/Issued.h"
#include "issuing/rules/IssueRules.h"
#include "keys/Catalogue.h"
#include "keys/DomainParameters.h"

class CCVCert;
class Issuer;

// The subject of a new certificate: who issues it to whom, the holder's rights, the
// validity, and the algorithm of the holder's key.
struct Subject {
    const std::string& car;
    const std::string& chr;
    std::uint8_t role;
    TerminalType type;
    RightBits rights;
    const Validity& validity;
    SignatureAlgorithm keyAlgorithm;
};
void FillSubject(CCVCert& certificate, const Subject& subject);

// The signer of a new certificate: the algorithm, the issuer of the operation (not used
// when self-signed), and the hierarchy's curve (EC keys).
struct Signer {
    SignatureAlgorithm algorithm;
    Issuer& issuer;
    std::optional<DomainParameters> curve;
    bool selfSigned;
};
// Signs the certificate with the private key loaded into its signing key holder, wiped
// there once the signature is made, and checks it with the issuer's certificate (itself
// when self-signed): an issuer's point-only key takes the hierarchy's curve, and a new
// point-only key must lie on the issuer's curve. Not checked when the issuer's certificate
// is not known; one that cannot be had stops the operation. The encoded certificate and
// its subject as read back from it; the files are left to the caller.
Issued SignedCertificate(CCVCert& certificate, const Signer& signer);
