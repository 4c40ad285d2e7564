/*
 * Builds up a pool of certificates by CHR and admits a new one when its signature verifies with
 * its own key (CAR equal to CHR) or with a pool entry whose CHR is its CAR. Add completes a
 * point-only key with the curve that CurveBelow finds and stores that curve in the entry, so it is
 * handed down one level at a time. Issuers must therefore join before the certificates below them.
 */
#include "issuing/inspection/IssuerPool.h"

#include <exception>

#include "text/DisplayLanguage.h"
#include "issuing/display/DisplayText.h"
#include "issuing/rules/HolderReferenceRules.h"

namespace {

// Whether subject's signature verifies with issuer's (completed) key; a key that cannot
// take part verifies nothing.
bool VerifiesWith(const CCVCert& subject, const CCVCert& issuer)
{
    try {
        return subject.Verify(issuer);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

std::optional<DomainParameters> IssuerPool::CurveBelow(CCVCert& certificate) const
{
    try {
        if (std::optional<DomainParameters> own = certificate.PublicKey().KnownDomainParameters())
            return own;
    } catch (const std::exception&) {
        return std::nullopt; // parameters that cannot be read complete nothing
    }
    // A self-signed certificate has no issuer above it to ask, so without parameters of its own it
    // gets no curve.
    if (certificate.GetCAR() == certificate.GetCHR())
        return std::nullopt;
    const auto issuers = m_byChr.equal_range(certificate.GetCAR());
    for (auto issuer = issuers.first; issuer != issuers.second; ++issuer)
        if (issuer->second.curve)
            return issuer->second.curve;
    return std::nullopt;
}

void IssuerPool::Add(const std::shared_ptr<CCVCert>& certificate)
{
    // Looked up once and used twice: to complete this key, and in the entry for the keys below it.
    const std::optional<DomainParameters> curve = CurveBelow(*certificate);
    try {
        if (certificate->PublicKey().IsPointOnly() && curve)
            certificate->PublicKey().CompleteDomainParameters(curve);
    } catch (const std::exception&) {
        // An incomplete key verifies nothing below it.
    }
    // Several certificates may share a CHR, for example with different keys, so an insert never
    // replaces an earlier entry.
    m_byChr.emplace(certificate->GetCHR(), Entry{certificate, curve});
}

void IssuerPool::Trust(const std::shared_ptr<CCVCert>& certificate)
{
    Add(certificate);
}

Fault IssuerPool::Admit(const std::shared_ptr<CCVCert>& certificate)
{
    const std::string& car = certificate->GetCAR();
    // None is issued with one, and a verdict on it could show it as something else.
    if (ReferencesHoldControlCharacter(*certificate))
        return Fault(Translate("a holder reference holds a control character"));
    if (car == certificate->GetCHR()) {
        if (!VerifiesWith(*certificate, *certificate))
            return Fault(TranslateFilled("the certificate of %1 does not verify with its own key",
                                         {EscapeText(certificate->GetCHR())}));
        Add(certificate);
        return {};
    }
    const auto issuers = m_byChr.equal_range(car);
    if (issuers.first == issuers.second)
        return Fault(
            TranslateFilled("no certificate of its issuer %1 is in the folder or the register", {EscapeText(car)}));
    // Entries with the same CHR can hold different keys; one that fails says nothing about the
    // next, and the first that verifies is enough.
    for (auto issuer = issuers.first; issuer != issuers.second; ++issuer) {
        if (VerifiesWith(*certificate, *issuer->second.certificate)) {
            Add(certificate);
            return {};
        }
    }
    return Fault(TranslateFilled("the certificate of %1 does not verify with its issuer %2",
                                 {EscapeText(certificate->GetCHR()), EscapeText(car)}));
}
