/*
 * Supplies the starting state of a run and translates a holder's rights between a bit set and the
 * fields that keep them for each terminal type.
 */
#include "config/IssuingState.h"

IssuingState DefaultIssuingState(std::int64_t now)
{
    IssuingState state;
    state.CVCA.EffectiveDate = now;
    state.CVCA.ExpiryDate = now + DefaultCvcaValidity;
    return state;
}

RightBits HolderRights::Get(TerminalType type) const
{
    // Bits outside the type's mask are dropped.
    if (type != TerminalType::InspectionSystem)
        return Rights & RightsMask(type);
    return (AccessDG3 ? RightBit(0) : 0) | (AccessDG4 ? RightBit(1) : 0);
}

void HolderRights::Set(TerminalType type, RightBits rights)
{
    if (type != TerminalType::InspectionSystem) {
        Rights = rights & RightsMask(type);
        return;
    }
    AccessDG3 = (rights & RightBit(0)) != 0;
    AccessDG4 = (rights & RightBit(1)) != 0;
}
