#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "codec/TerminalRights.h"
#include "errors/Fault.h"
#include "issuing/frontend/Platform.h"
#include "issuing/rules/IssueRules.h"

class CCVCert;

// The page fields a certificate import fills.
struct HolderFields {
    std::string& country;
    std::string& mnemonic;
    std::uint32_t& serial;
    std::uint8_t& serialDigits;
    RightBits& rights;
    std::int64_t& effective;
    std::int64_t& expiry;
};
// Certificate open dialog, file, decoding, the holder reference rules, the page's admission
// (a reason to refuse the certificate, which it may complete), then the holder, rights and
// dates into fields; pageSteps (the page's own steps with the certificate and its file,
// commit and writing the controls) runs last. Every failure shows its message. true when
// everything ran.
bool RunCertificateImport(Platform& platform, IssueKind kind, const HolderFields& fields,
                          const std::function<Fault(CCVCert&)>& admit,
                          const std::function<void(const CCVCert&, const std::string& file)>& pageSteps);
// The same without the dialog, for the file at path.
bool ImportCertificateFile(Platform& platform, const std::string& path, const HolderFields& fields,
                           const std::function<Fault(CCVCert&)>& admit,
                           const std::function<void(const CCVCert&, const std::string& file)>& pageSteps);
