#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

#include "keys/Pin.h"

// Where kestrum-cli takes a token's PIN from: a file (--pin-file) or an open file
// descriptor (--pin-fd) for unattended runs, else the terminal without echo. The PIN is the
// first line; it is never written anywhere.
struct PinSource {
    std::string file;
    int descriptor = -1;
};

class PinReader {
public:
    PinReader(PinSource source, std::ostream& prompt, std::istream& input, bool inputIsTerminal);

    // Nothing when the source cannot be read or there is no terminal to ask.
    std::optional<Pin> Read(const std::string& token);

private:
    std::optional<Pin> FromDescriptor(int descriptor);
    std::optional<Pin> FromTerminal(const std::string& token);

    PinSource m_source;
    std::ostream& m_prompt;
    std::istream& m_input;
    bool m_inputIsTerminal;
};
