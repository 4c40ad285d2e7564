#pragma once

#include "text/DisplayLanguage.h"

namespace halvern {

// One row of a message table. Texts are Windows-1252; '%' marks a parameter.
// A module table ends with a row whose text is null.
struct MessageRow {
    int code;
    int language;
    const char* text;
};

} // namespace halvern
