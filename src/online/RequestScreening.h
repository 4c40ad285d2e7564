#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "codec/TerminalRights.h"
#include "config/IssuingState.h"
#include "config/Register.h"
#include "errors/Fault.h"
#include "online/ServicePolicy.h"

class CCVReqCert;

// What the service decides about a received request before the sheet's operation runs
// (which checks the signatures again, as every certificate from a request is checked).
struct RequestVerdict {
    // The return code of a refusal; empty when the request may be issued.
    std::string refusal;
    // Why, for the log and the register.
    std::string reason;
    // A renewal: the requester's current certificate, which signed the request's outer
    // signature, and the rights it holds within the issuer's.
    std::optional<IssuedCertificate> current;
    RightBits rights = 0;
    // An initial request the policy lets wait for an operator's decision.
    bool waits = false;
};

// Who asks, for what, and what the folder holds.
struct ScreeningContext {
    ServiceKind service;
    const IssuingState& state;
    const Register& entries;
    const ServicePolicy& policy;
    const ClientIdentity& client;
    std::int64_t now = 0;
    // An operator approved the request: an initial request needs no policy entry.
    bool approved = false;
};

// Why a holder reference cannot name the file the service writes for it in the folder
// ("CHR.cvcert"): it is empty, or holds a control character or a folder separator, or is too long;
// nothing when it can.
Fault FileNameFault(const std::string& reference);

// The checks of a request, in this order, each with its return code: a holder reference
// that cannot name a file (failure_syntax), a key outside the
// trust point's algorithm or curve (failure_domain_parameters), the inner signature
// (failure_inner_signature); with an outer signature the request keeps the signer's
// country and mnemonic (failure_request_not_accepted), and the signer must be the last
// certificate the folder issued to them for this service's role (failure_outer_signature),
// be valid now (failure_expired), and verify it (failure_outer_signature); without one the
// policy must allow the client an initial request for the mnemonic, or let it wait for an
// operator (waits), unless an operator approved it; a holder reference issued before or that of an issuer is
// refused (failure_request_not_accepted). The request's bare point gets the curve.
RequestVerdict ScreenRequest(CCVReqCert& request, const ScreeningContext& context);

// The role of the certificates a service issues (IS for the DV service, DV for the CVCA
// service) and whether a certificate of the register holds one.
bool IssuedByService(ServiceKind service, const IssuedCertificate& certificate);
