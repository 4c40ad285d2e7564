#pragma once

#include <cstddef>
#include <ostream>

// A line on the terminal that counts the files read of a folder, rewritten in place and
// cleared at the end. It shows only on a terminal and only for folders large enough to take
// a while; elsewhere it writes nothing.
class ProgressLine {
public:
    ProgressLine(std::ostream& out, bool terminal);

    void Show(std::size_t done, std::size_t total);

private:
    std::ostream& m_out;
    bool m_terminal;
};
