#include "issuing/rules/CurrentHolders.h"

#include "issuing/rules/HolderReference.h"

const char* const NoTrustPointNote = "No CVCA yet: generate or import one on the CVCA page";
const char* const NoDvNote = "No DV yet: generate or import one on the DV page";

bool HasTrustPoint(const CvcaState& cvca)
{
    return !cvca.PrivateKeyFile.empty() || !cvca.CertificateFile.empty();
}

bool HasDv(const DvState& dv)
{
    return !dv.PrivateKeyFile.empty() || !dv.CertificateFile.empty();
}

std::string CvcaHolderReference(const CvcaState& cvca)
{
    if (!cvca.HolderReference.empty())
        return cvca.HolderReference;
    return ComposeHolderReference(cvca.CountryCode, cvca.MnemonicKey, cvca.SerialNumber, cvca.SerialDigits);
}

std::string DvHolderReference(const DvState& dv)
{
    if (!dv.HolderReference.empty())
        return dv.HolderReference;
    return ComposeHolderReference(dv.CountryCode, dv.MnemonicKey, dv.SerialNumber, dv.SerialDigits);
}
