#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "config/Register.h"
#include "issuing/frontend/Platform.h"
#include "issuing/procedures/Issued.h"
#include "issuing/procedures/Outcome.h"
#include "issuing/procedures/TerminalExtensions.h"
#include "issuing/rules/IssueRules.h"
#include "keys/Catalogue.h"

class CCVCert;
class FileTransaction;
class ProvenKeys;

// A certificate for a received request (DV, IS).
struct FromRequestOrder {
    IssueKind kind = IssueKind::DV;
    std::string previousCertificateTitle; // "Open previous DV certificate"
    // The trust point: key type check and the domain parameters of EC keys.
    SignatureAlgorithm trustPointAlgorithm = SignatureAlgorithm::None;
    std::string trustPointKeySize;
    std::string trustPointCertificateFile;
    // The new certificate.
    std::string car;
    std::uint8_t role = 0;
    TerminalType type = TerminalType::InspectionSystem;
    RightBits rights = 0;
    Validity validity;
    SignatureAlgorithm issuerAlgorithm = SignatureAlgorithm::None;
    std::string issuerPrivateKeyFile;
    std::string issuerCertificateFile;
    // The holder references of the issuers above the new certificate (the trust point's, and
    // for an IS the DV's), which a request may not take.
    std::vector<std::string> issuerHolderReferences;
    std::string pkcs11Module;
    // As in GenerateOrder: the description goes beside the certificate file; the register
    // to ask by when the request's holder reference was issued before.
    TerminalExtensionsOrder extensions;
    const Register* issued = nullptr;
    // The issuer key files proven by the operations run together with this one; nullptr
    // when it runs alone.
    ProvenKeys* provenKeys = nullptr;
};
// The issuer's certificate is read once, first; the rights within the issuer's and the
// issuer's key are checked before the request is opened. Then the inner and outer
// signatures are checked and the operator asked (first whether to issue the holder reference
// again when the register holds it as issued; a No to either declines), and the certificate
// goes to the chosen path. takeOver is handed the certificate and what was issued (it splits
// the holder reference and commits). Library failures show their English message. checked
// is told the outcome of the checks and the decision: refused, declined, or accepted (before
// the certificate is made).
Outcome RunCertificateFromRequest(Platform& platform, FileTransaction& transaction, const FromRequestOrder& order,
                                  const std::function<void(const ReceivedRequest&)>& checked,
                                  const std::function<void(const CCVCert& certificate, const Issued& issued)>& takeOver);
