#pragma once

#include <ostream>

// A text output stream without a buffer: everything written to it is discarded.
// The pages hand one to every codec object, whose trace lines nobody reads.
class NullStream : public std::ostream {
public:
    NullStream() : std::ostream(nullptr) {}
};
