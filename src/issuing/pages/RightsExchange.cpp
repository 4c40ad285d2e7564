/*
 * Carries a rights set to and from a page's check boxes, two fixed boxes for an inspection system
 * and otherwise one per right that is not reserved, ending at the first box whose exchange fails.
 */
#include "issuing/pages/RightsExchange.h"

#include "issuing/frontend/ControlIds.h"
#include "issuing/frontend/DataExchange.h"

namespace {

// The boxes of an inspection system's two rights.
struct DataGroupBox {
    int id;
    int bit;
};

const DataGroupBox DataGroupBoxes[] = {{IDC_ACCESS_DG3, 0}, {IDC_ACCESS_DG4, 1}};

bool ExchangeBit(DataExchange& dx, int id, int bit, RightBits& rights)
{
    bool granted = (rights & RightBit(bit)) != 0;
    if (!dx.Check(id, granted))
        return false;
    // Reached only when the box was exchanged, so a failing box leaves its own bit alone while the
    // boxes before it have already changed theirs.
    rights = granted ? (rights | RightBit(bit)) : (rights & ~RightBit(bit));
    return true;
}

} // namespace

bool ExchangeRights(DataExchange& dx, TerminalType type, RightBits& rights)
{
    if (type == TerminalType::InspectionSystem) {
        for (const DataGroupBox& box : DataGroupBoxes) {
            if (!ExchangeBit(dx, box.id, box.bit, rights))
                return false;
        }
        return true;
    }
    for (const TerminalRight& right : RightsOf(type)) {
        if (right.group != RightGroup::Reserved && !ExchangeBit(dx, RightControlId(type, right.bit), right.bit, rights))
            return false;
    }
    return true;
}
