#pragma once

#include <istream>
#include <ostream>

// The kestrum-cli commands: the page operations (cvca, link, dv, is), state, print and
// verify. Parses the arguments, then hands plain values to the classes that do the work.
class CommandLine {
public:
    CommandLine(std::ostream& out, std::ostream& errors, std::istream& input, bool inputIsTerminal);

    // The exit status: 0 for success, 1 for a failed or refused operation, 2 for wrong
    // option values, and CLI11's status for arguments it cannot parse.
    int Run(int argc, char** argv);

private:
    std::ostream& m_out;
    std::ostream& m_errors;
    std::istream& m_input;
    bool m_inputIsTerminal;
};
