#pragma once

#include <optional>
#include <string>
#include <vector>

#include "codec/CVHolderAuth.h"

// Each right the subject holds and its issuer does not, as a finding; a subject of another
// terminal type than its issuer has that one finding.
std::vector<std::string> RightsNotHeld(const CCVHolderAuth& subject, const CCVHolderAuth& issuer);

// Why a certificate with these rights cannot be issued under the issuer's certificate:
// a right the issuer does not hold. Nothing when the rights lie within the issuer's, or
// when the issuer's certificate is not known.
std::optional<std::string> RightsBeyondIssuerFault(TerminalType type, RightBits rights,
                                                   const std::string& issuerCertificateFile);
