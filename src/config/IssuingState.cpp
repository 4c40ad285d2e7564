#include "config/IssuingState.h"

IssuingState DefaultIssuingState(std::int64_t now)
{
    IssuingState state;
    state.CVCA.EffectiveDate = now;
    state.CVCA.ExpiryDate = now + DefaultCvcaValidity;
    return state;
}
