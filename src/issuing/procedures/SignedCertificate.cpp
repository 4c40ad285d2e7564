#include "issuing/procedures/SignedCertificate.h"

#include <stdexcept>

#include "bytes/NullStream.h"
#include "codec/CVCert.h"
#include "issuing/procedures/ProcedureSteps.h"
#include "issuing/rules/Issuer.h"
#include "text/DisplayLanguage.h"

namespace {

// The new certificate, decoded from its bytes, checked with its issuer's certificate.
void RefuseUnverifiable(const CCVCert& issued, CCVCert& issuer, const std::optional<DomainParameters>& curve)
{
    std::optional<DomainParameters> domain = issuer.PublicKey().KnownDomainParameters();
    if (!domain && IsEcdsaAlgorithm(issuer.PublicKey().GetAlgorithm()))
        domain = curve;
    if (!issuer.PublicKey().CompleteDomainParameters(domain) || !issued.Verify(issuer))
        throw std::runtime_error(Translate("the new certificate does not verify with its issuer's certificate"));
    if (!issued.PublicKey().FitsDomainParameters(domain))
        throw std::runtime_error(Translate("the new certificate's public point does not lie on its issuer's curve"));
}

// The issuer's certificate the new one is checked with: itself when self-signed, nullptr
// when not known.
CCVCert* CheckingCertificate(const Signer& signer, CCVCert& self)
{
    if (signer.selfSigned)
        return &self;
    if (const Fault& fault = signer.issuer.CertificateFault())
        throw std::runtime_error(fault.Reason());
    return signer.issuer.Certificate();
}

// The signer checks its fresh signature, before it is handed out, with the key of the
// issuer's certificate, complete with its curve, when that is known: as the new certificate
// will be checked, with the verifier that key keeps in the cache. Otherwise it checks it
// with the key it derives from the private key.
void CheckWithIssuerKey(CCVSignKeyHolder& holder, const Signer& signer)
{
    CCVCert* issuer = signer.selfSigned ? nullptr : signer.issuer.Certificate();
    if (issuer == nullptr)
        return;
    std::optional<DomainParameters> domain = issuer->PublicKey().KnownDomainParameters();
    if (!domain && IsEcdsaAlgorithm(issuer->PublicKey().GetAlgorithm()))
        domain = signer.curve;
    if (issuer->PublicKey().CompleteDomainParameters(domain) && issuer->PublicKey().GetKeyBytes())
        holder.SetPublicKey(*issuer->PublicKey().GetKeyBytes());
}

} // namespace

void FillSubject(CCVCert& certificate, const Subject& subject)
{
    certificate.SetCAR(subject.car);
    certificate.SetCHR(subject.chr);
    certificate.HolderAuth().SetRole(subject.role);
    certificate.HolderAuth().SetTerminalType(subject.type);
    certificate.HolderAuth().SetRights(subject.rights);
    certificate.EffectiveDate().SetDate(subject.validity.effective);
    certificate.ExpirationDate().SetDate(subject.validity.expiry);
    certificate.PublicKey().SetAlgorithm(subject.keyAlgorithm);
}

Issued SignedCertificate(CCVCert& certificate, const Signer& signer)
{
    certificate.SigningKey().SetAlgorithm(signer.algorithm);
    CheckWithIssuerKey(certificate.SigningKey(), signer);
    const ByteString encoded = certificate.Encode();
    certificate.SigningKey().ForgetPrivateKey();
    RefuseEmptySignature(certificate.GetSignature());
    NullStream trace;
    CCVCert issued(trace);
    issued.Decode(encoded);
    CCVCert self(trace);
    if (signer.selfSigned)
        self.Decode(encoded);
    if (CCVCert* issuer = CheckingCertificate(signer, self))
        RefuseUnverifiable(issued, *issuer, signer.curve);
    return {IssueFiles(), Text(encoded), SubjectOf(issued)};
}
