#pragma once

#include <memory>
#include <optional>
#include <string>

#include "keys/Catalogue.h"
#include "keys/DomainParameters.h"

class CCVCert;
class NullStream;

// The issuer of one operation, taken once at its start: its certificate read and decoded
// from the file the settings name, the reference of its private key (a key file or a key on
// a token) and the algorithm it signs with. The rules that compare with the issuer (its
// rights, its key, the signature of the new certificate, the hierarchy's curve) take this
// value instead of reading the certificate file each. A certificate that cannot be had
// keeps its reason, and every rule that needs it stops with that reason.
class Issuer {
public:
    // Reads and decodes the certificate in certificateFile; an empty name: the issuer's
    // certificate is not known, and the rules that need it pass over it.
    Issuer(std::string certificateFile, std::string privateKey, SignatureAlgorithm algorithm);
    ~Issuer();
    Issuer(const Issuer&) = delete;
    Issuer& operator=(const Issuer&) = delete;

    const std::string& CertificateFile() const { return m_certificateFile; }
    const std::string& PrivateKey() const { return m_privateKey; }
    SignatureAlgorithm Algorithm() const { return m_algorithm; }
    // Whether a certificate file is named.
    bool Known() const { return !m_certificateFile.empty(); }
    // Why the named certificate cannot be had (IssuerCertificateFault's reason); nothing when
    // it is held or not known.
    const std::optional<std::string>& CertificateFault() const { return m_fault; }
    // The decoded certificate; nullptr when it is not known or cannot be had. Checking a
    // signature may complete its point-only key with the hierarchy's curve.
    const CCVCert* Certificate() const { return m_certificate.get(); }
    CCVCert* Certificate() { return m_certificate.get(); }
    // The hierarchy's curve for the key size text (HierarchyCurve): the trust point's
    // certificate is this issuer's when trustPointCertificateFile names its file, and is read
    // from that file otherwise.
    DomainParameters HierarchyCurve(const std::string& keySize, const std::string& trustPointCertificateFile) const;

private:
    std::string m_certificateFile;
    std::string m_privateKey;
    SignatureAlgorithm m_algorithm;
    std::unique_ptr<NullStream> m_trace;
    std::unique_ptr<CCVCert> m_certificate;
    std::optional<std::string> m_fault;
};
