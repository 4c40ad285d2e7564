#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codec/CVCert.h"
#include "keys/DomainParameters.h"

class Issuer;

// Why a certificate cannot be taken over on a page whose certificates have one of roles
// (named pageRole in the reason): it has another role. Nothing when its role fits.
std::optional<std::string> RoleFault(const CCVCert& certificate, const std::vector<std::uint8_t>& roles,
                                     const std::string& pageRole);

// Why a certificate cannot be taken over in a hierarchy of the terminal type: it is of
// another type. Nothing when its type is the hierarchy's.
std::optional<std::string> TerminalTypeFault(const CCVCert& certificate, TerminalType type);

// Why a CVCA certificate cannot become the trust point. A self-signed one can when it
// verifies with its own key. A link certificate must continue the current trust point, the
// issuer of a link (its CAR is that certificate's CHR), and verify with it; a key given as
// its point alone takes the trust point's domain parameters (trustPointCurve when its
// certificate does not carry them).
std::optional<std::string> TrustPointFault(CCVCert& certificate, Issuer& trustPoint,
                                           const std::optional<DomainParameters>& trustPointCurve);

// Why a certificate cannot be taken over under its issuer: the issuer's certificate cannot
// be had (its CertificateFault), or the certificate's signature does not verify with the
// issuer's key. Point-only keys take the issuer's domain parameters, or hierarchyCurve when
// the issuer's certificate does not carry them. Nothing when the issuer's certificate is not
// known.
std::optional<std::string> IssuerSignatureFault(CCVCert& certificate, Issuer& issuer,
                                                const std::optional<DomainParameters>& hierarchyCurve);
