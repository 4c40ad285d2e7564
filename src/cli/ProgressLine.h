#pragma once

#include <cstddef>
#include <ostream>
#include <string>

// A line on the terminal that counts the items done of a long task ("reading the folder:
// 600 of 1203 files"), rewritten in place and cleared at the end. It shows only on a
// terminal and only for tasks large enough to take a while; elsewhere it writes nothing.
class ProgressLine {
public:
    ProgressLine(std::ostream& out, bool terminal, std::string doing, std::string items);

    void Show(std::size_t done, std::size_t total);

private:
    std::ostream& m_out;
    bool m_terminal;
    std::string m_doing;
    std::string m_items;
};
