#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/TerminalType.h"

// The rights of a holder authorization as bits below the two role bits of the discretionary
// data: bit 0 is the lowest bit of its last byte. Every bit below the role bits has a name,
// the reserved ones too, so that none is dropped or hidden.
using RightBits = std::uint64_t;

// The groups the rights are shown in, as operators know them.
enum class RightGroup { Functions, Read, Write, Reserved };

// One right of a terminal type. option is the name OpenPACE's cvc-create gives its switch,
// text how the window and the printouts name it.
struct TerminalRight {
    TerminalType type;
    int bit;
    const char* option;
    const char* text;
    RightGroup group;
};

// The named rights of a type in the order they are shown: by group, then by bit, the
// writes from DG 17 up.
std::vector<TerminalRight> RightsOf(TerminalType type);
// The right of an option name of the type; nullptr when it has none.
const TerminalRight* RightByOption(TerminalType type, const std::string& option);
// The rights bits of a type below its role bits.
RightBits RightsMask(TerminalType type);
// The rights of a type an operator grants: every named right but the reserved bits.
RightBits GrantableRights(TerminalType type);
// The options of the set bits, in the order of RightsOf.
std::vector<std::string> RightOptions(TerminalType type, RightBits rights);
// The bit of a right as a mask.
constexpr RightBits RightBit(int bit)
{
    return RightBits{1} << bit;
}
