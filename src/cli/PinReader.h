#pragma once

#include <istream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "keys/Pin.h"

// Where kestrum-cli takes one token's PIN from: a file (--pin-file) or an open file
// descriptor (--pin-fd) for unattended runs, else the terminal without echo. The PIN is the
// first line; it is never written anywhere.
struct PinSource {
    std::string file;
    int descriptor = -1;
};

// The PIN sources of a command: one per token label ("--pin-file LABEL=FILE"), and one for
// every token without its own ("--pin-file FILE").
struct PinSources {
    PinSource anyToken;
    std::map<std::string, PinSource> byToken;

    // The source of the token with the label; the empty label stands for every token.
    PinSource& For(const std::string& label) { return label.empty() ? anyToken : byToken[label]; }
};

// "LABEL=VALUE" as the label up to the first '=' and the value after it; a text without '='
// as the empty label (every token) and the text.
std::pair<std::string, std::string> SplitPinOption(const std::string& text);

class PinReader {
public:
    PinReader(PinSources sources, std::ostream& prompt, std::istream& input, bool inputIsTerminal);

    // The PIN of the token from its source. Nothing when there is no source and no terminal
    // to ask. A source that cannot be read raises CTokenException: 25 for a missing file,
    // 26 for a file that cannot be read (a device among them), 27 for a descriptor not open
    // for reading, 28 for a descriptor that cannot be read; a first line longer than
    // FileLimit::Pin is refused as one that cannot be read (26 or 28).
    std::optional<Pin> Read(const std::string& token);
    // Whether Read may wait for someone to give the token's PIN: the operator on the
    // terminal, or a pipe (a named one too) that another program writes.
    bool MayWait(const std::string& token) const;

private:
    const PinSource& SourceOf(const std::string& token) const;
    static Pin FromFile(const std::string& file);
    static Pin FromDescriptor(int descriptor);
    std::optional<Pin> FromTerminal(const std::string& token);

    PinSources m_sources;
    std::ostream& m_prompt;
    std::istream& m_input;
    bool m_inputIsTerminal;
};
