#pragma once

#include <string>

#include "errors/Fault.h"
#include "issuing/rules/IssueRules.h"

// Why a certificate of the kind may not be signed: its issuer's certificate is not known
// here (a key was imported without it), so that the new certificate's CAR would name a
// certificate that no one can verify it with. Nothing for the self-signed CVCA and when
// issuerCertificateFile names the issuer's certificate (whether the key belongs to it is
// checked on its own).
Fault MissingIssuerFault(IssueKind kind, const std::string& car, const std::string& issuerCertificateFile);
