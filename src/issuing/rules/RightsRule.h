#pragma once

#include <optional>
#include <string>
#include <vector>

#include "codec/CVHolderAuth.h"

class CCVCert;
class Issuer;

// Each right the subject holds and its issuer does not, as a finding; a subject of another
// terminal type than its issuer has that one finding.
std::vector<std::string> RightsNotHeld(const CCVHolderAuth& subject, const CCVHolderAuth& issuer);

// Why a certificate with these rights cannot be issued by the issuer of the operation: its
// certificate cannot be had (its CertificateFault), or rights the issuer does not hold (each
// one, then the issuer's holder reference). Nothing when the rights lie within the issuer's,
// or when the issuer's certificate is not known.
std::optional<std::string> RightsBeyondIssuerFault(TerminalType type, RightBits rights, const Issuer& issuer);
// The same for a certificate taken over from a file.
std::optional<std::string> ImportedRightsFault(const CCVCert& certificate, const Issuer& issuer);
