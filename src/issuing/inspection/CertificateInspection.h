#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codec/DescriptionDocument.h"
#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"
#include "errors/Fault.h"
#include "issuing/display/Verdict.h"
#include "keys/Catalogue.h"

// The values of a certificate or request file as the front ends show them. Texts taken from
// the file (references, trace lines) are as they stand; the sentences (error, reason) are
// ready to show, with such texts escaped (EscapeText).

// The public key of a certificate body.
struct PublicKeyDescription {
    SignatureAlgorithm algorithm{};
    int bits = 0;
    // RSA keys.
    std::string modulus;  // hexadecimal
    std::string exponent; // decimal digits
    // EC keys.
    bool domainParameters = false; // the key carries its own
    // The curve of the domain parameters known, the key's own or else the issuer's: 0 when
    // they are not a catalogue curve, nothing when none are known.
    std::optional<CurveId> curve;
    bool curveFromIssuer = false;
    std::string point; // PointHex of the public point
};

// One signature checked against a certificate.
struct SignatureCheck {
    Verdict verdict = Verdict::NotApplicable;
    // The CHR of the certificate checked against, and whether the CAR (a request's outer CAR)
    // names it; nothing when there was no certificate to check against.
    std::optional<std::string> issuer;
    bool carMatches = false;
    std::string reason; // why the check could not run, when told
};

// One certificate extension: its identifier, name (empty when unknown) and data objects.
struct ExtensionDescription {
    std::string oid; // dotted
    std::string name;
    std::vector<std::pair<std::uint16_t, std::string>> objects; // tag and value in hexadecimal
};

// The certificate description file beside a certificate that refers to one by its hash.
struct DescriptionFileCheck {
    std::string file;
    Verdict hash = Verdict::NotChecked; // NotChecked: the file cannot be read
    std::optional<DescriptionDocument> document; // nothing when it is no description
};

struct CertificateDescription {
    enum class Kind {
        Unknown, // nothing was decoded: see error
        Certificate,
        Request,
    };

    std::string file;
    Kind kind = Kind::Unknown;
    // Both kinds.
    int profile = 0;
    std::string chr;
    PublicKeyDescription publicKey;
    std::size_t signatureLength = 0;
    std::vector<ExtensionDescription> extensions;
    // Certificates.
    std::string car;
    TerminalType terminalType = TerminalType::InspectionSystem;
    std::uint8_t role = 0;
    RightBits rights = 0;
    bool accessDG3 = false;
    bool accessDG4 = false;
    std::int64_t effective = 0;
    std::int64_t expiry = 0;
    // The description file named like the certificate with ".desc", when the certificate
    // refers to a description; its hash is the certificate key's algorithm's.
    std::optional<DescriptionFileCheck> descriptionFile;
    // Against the issuer given, or against itself when self-signed; NotApplicable otherwise.
    SignatureCheck signature;
    // Requests.
    Verdict innerSignature = Verdict::NotApplicable;
    std::optional<std::string> outerCar; // authenticated requests only
    std::size_t outerSignatureLength = 0;
    SignatureCheck outerSignature; // NotApplicable without authentication
    // Why the file, the issuer or a key could not be used; nothing when nothing failed.
    Fault error;
    // The decoder's trace lines; nothing when the file was not decoded.
    std::optional<std::vector<std::string>> trace;

    // True when nothing failed: no error and no signature found invalid.
    bool IsSound() const;
};

// Describes a certificate or request file field by field. A request is tried first when the
// file looks like one (named *_Req.cvcert, wrapped in 0x67, or a body whose profile is
// followed by the key where a certificate has its CAR), else a certificate; a file that is
// neither is reported in the words of the decoder tried first. With an issuer certificate the
// certificate's signature (a request's outer signature) is checked against it; a point-only
// EC key borrows the domain parameters of the chain (the nearest of the issuer and the
// certificates above it that carries them, else the other key's), and must lie on their curve.
class CertificateInspection {
public:
    // issuerPath: empty for none. above: the certificates above the issuer, from the trust
    // point down (with no issuer, those above the file), which only give domain parameters.
    explicit CertificateInspection(std::string issuerPath, std::vector<std::string> above = {});

    CertificateDescription Describe(const std::string& path) const;

private:
    std::string m_issuerPath;
    std::vector<std::string> m_above;
};
