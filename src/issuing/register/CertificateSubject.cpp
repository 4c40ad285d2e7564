#include "issuing/register/CertificateSubject.h"

#include "codec/CVCert.h"

CertificateSubject SubjectOf(const CCVCert& certificate)
{
    const CCVHolderAuth& holder = certificate.HolderAuth();
    return {certificate.GetCHR(),
            certificate.GetCAR(),
            holder.GetRole(),
            holder.GetTerminalType(),
            holder.GetRights(),
            {certificate.EffectiveDate().GetDate(), certificate.ExpirationDate().GetDate()},
            certificate.PublicKey().GetAlgorithm()};
}
