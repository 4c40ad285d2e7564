/*
 * Bundles the persisted members of an issuing state into a tuple of references, so that two states
 * compare with one == and a difference in a single listed member makes them unequal.
 */
#pragma once

#include <tuple>

#include "config/IssuingState.h"

// All 44 persisted members of the issuing state, for comparing two states at once.
inline auto StateFields(const IssuingState& s)
{
    // std::tie copies nothing: the tuple refers into s, so the state has to outlive it. A new
    // persisted member has to be added here as well, or comparisons will not notice it.
    return std::tie(s.CVCA.KeySize, s.CVCA.Algorithm, s.CVCA.EffectiveDate, s.CVCA.ExpiryDate, s.CVCA.AccessDG3,
                    s.CVCA.AccessDG4, s.CVCA.CountryCode, s.CVCA.MnemonicKey, s.CVCA.SerialNumber,
                    s.CVCA.PrivateKeyFile, s.DV.EffectiveDate, s.DV.ExpiryDate, s.DV.AccessDG3, s.DV.AccessDG4,
                    s.DV.CountryCode, s.DV.MnemonicKey, s.DV.SerialNumber, s.DV.PrivateKeyFile,
                    s.NextDV.EffectiveDate, s.NextDV.ExpiryDate, s.NextDV.CountryCode, s.NextDV.MnemonicKey,
                    s.NextDV.SerialNumber, s.IS.EffectiveDate, s.IS.ExpiryDate, s.IS.AccessDG3, s.IS.AccessDG4,
                    s.IS.CountryCode, s.IS.MnemonicKey, s.IS.SerialNumber, s.IS.PrivateKeyFile,
                    s.CVCA.HolderReference, s.DV.HolderReference, s.CVCA.CertificateFile,
                    s.DV.CertificateFile, s.CVCA.SerialDigits, s.DV.SerialDigits, s.NextDV.SerialDigits,
                    s.IS.SerialDigits, s.Pkcs11Module, s.CVCA.Type, s.CVCA.Rights, s.DV.Rights,
                    s.IS.Rights);
}
