/*
 * Loads the issuer's certificate once, in the constructor, and serves it to the rules of one
 * operation. Afterwards exactly one of three states holds: no file named, a decoded certificate,
 * or a fault with its reason.
 */
#include "issuing/rules/Issuer.h"

#include <utility>

#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "issuing/rules/HierarchyCurve.h"
#include "issuing/rules/IssuerCertificate.h"

Issuer::Issuer(std::string certificateFile, std::string privateKey, SignatureAlgorithm algorithm)
    : m_certificateFile(std::move(certificateFile)),
      m_privateKey(std::move(privateKey)),
      m_algorithm(algorithm),
      m_trace(std::make_unique<NullStream>())
{
    if (!Known())
        return;
    // Decoded into a local first, so that m_certificate stays null after a failure and never shows
    // a half-decoded certificate.
    auto certificate = std::make_unique<CCVCert>(*m_trace);
    m_fault = IssuerCertificateFault(m_certificateFile, *certificate);
    if (!m_fault)
        m_certificate = std::move(certificate);
}

// Defined here because the header only declares CCVCert and NullStream, and unique_ptr needs the
// complete types to destroy them.
Issuer::~Issuer() = default;

DomainParameters Issuer::HierarchyCurve(const std::string& keySize, const std::string& trustPointCertificateFile) const
{
    // The names are compared as plain text, so another spelling of the same path is read from disk
    // again. After a fault the pointer is null, and the curve comes from the key size text alone.
    if (Known() && trustPointCertificateFile == m_certificateFile)
        return ::HierarchyCurve(keySize, m_certificate.get());
    return ::HierarchyCurve(keySize, trustPointCertificateFile);
}
