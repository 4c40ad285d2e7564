/*
 * Obtains a token's PIN from one source: a file if named, else an open descriptor, else the
 * terminal. The first two share one byte-wise reader. A source that fails gives an empty optional,
 * whereas an empty first line still gives a Pin.
 */
#include "cli/PinReader.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

PinReader::PinReader(PinSource source, std::ostream& prompt, std::istream& input, bool inputIsTerminal)
    : m_source(std::move(source)), m_prompt(prompt), m_input(input), m_inputIsTerminal(inputIsTerminal)
{
}

std::optional<Pin> PinReader::Read(const std::string& token)
{
    if (!m_source.file.empty()) {
        const int descriptor = ::open(m_source.file.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor < 0)
            return std::nullopt;
        // Closed here because this descriptor was opened here; one passed in through PinSource
        // stays open for its owner.
        std::optional<Pin> pin = FromDescriptor(descriptor);
        ::close(descriptor);
        return pin;
    }
    if (m_source.descriptor >= 0)
        return FromDescriptor(m_source.descriptor);
    return FromTerminal(token);
}

// The first line, read byte by byte so that nothing after it is taken from a shared
// descriptor and no library buffer keeps a copy.
std::optional<Pin> PinReader::FromDescriptor(int descriptor)
{
    std::string text;
    char c = 0;
    ssize_t got = 0;
    while ((got = ::read(descriptor, &c, 1)) == 1 && c != '\n')
        text += c;
    c = 0;
    // End of input is no error, so "1234" without a line end is accepted, but a failed read
    // discards the part already collected.
    if (got < 0) {
        WipeText(text);
        return std::nullopt;
    }
    // A file with CRLF line ends would otherwise add '\r' to the PIN.
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return Pin(text);
}

std::optional<Pin> PinReader::FromTerminal(const std::string& token)
{
    if (!m_inputIsTerminal)
        return std::nullopt;
    m_prompt << "PIN of token " << token << ": " << std::flush;
    termios saved{};
    const bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios silent = saved;
        silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string text;
    std::getline(m_input, text);
    if (terminal)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The operator's Enter was not echoed, so the line is ended here.
    m_prompt << '\n';
    return Pin(text);
}
