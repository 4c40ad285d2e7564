#pragma once

#include "codec/TerminalRights.h"
#include "codec/TerminalType.h"

class DataExchange;

// The rights check boxes of a page for the hierarchy's terminal type: an IS hierarchy's
// "Data Group 3" and "Data Group 4", an AT or ST hierarchy's one box per right an
// operator grants. Bits without a box (the reserved ones) keep their value.
bool ExchangeRights(DataExchange& dx, TerminalType type, RightBits& rights);
