#pragma once

#include <string>

#include "issuing/frontend/Platform.h"
#include "issuing/procedures/CertificateFromRequest.h"
#include "issuing/procedures/GenerateCertificate.h"

class CCVReqCert;

// The one look before a certificate is signed: the operator sees what it will hold
// (SigningSummary) and confirms it. The operator's own fields are confirmed as given
// (Platform::SigningInput::Own); a certificate for a received request proposes No.

// For a generate whose files are named by base (the chosen save name) and whose holder
// reference is chr; a new trust point key below today's minimum is warned of. true signs.
bool ConfirmGenerateSigning(Platform& platform, const GenerateOrder& order, const std::string& chr,
                            const std::string& base);

// For a certificate of the request, after the checks of its signatures described in
// verdicts (shown first). true signs.
bool ConfirmRequestSigning(Platform& platform, const FromRequestOrder& order, const CCVReqCert& request,
                           const std::string& verdicts);
