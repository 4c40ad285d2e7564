#pragma once

#include <string>

#include "config/Register.h"
#include "issuing/inspection/CertificateInspection.h"

// How the window checks what it shows against the chains of the register: each certificate
// against its issuer there, the issuer's key completed with the domain parameters of the
// certificates above it, so that a terminal's signature is checked with the trust point's
// curve.

// A certificate of the register: against its issuer, the latest one with the CHR its CAR
// names, and the chain above that.
CertificateInspection RegisteredInspection(const Register& entries, const IssuedCertificate& certificate);

// Any file: a certificate the register holds as above (one it does not hold is checked
// against nothing but itself); a request against the certificate its outer
// CAR names, else with the curve of the chain of its CAR, else of trustPointFile (empty for
// none), as issuing from it checks it.
CertificateInspection FileInspection(const Register& entries, const std::string& file, const std::string& trustPointFile);
