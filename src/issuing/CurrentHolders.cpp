/*
 * Picks the CAR text for certificates signed by the current CVCA or DV; a reference composed from
 * the parts is only returned, not stored in the state.
 */
#include "issuing/CurrentHolders.h"

#include "issuing/HolderReference.h"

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
