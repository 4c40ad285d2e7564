#include "cli/PinReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/FileLimits.h"
#include "errors/ExceptionTmpl.h"
#include "errors/Fault.h"

using halvern::CTokenErrorCodes;
using halvern::CTokenException;

namespace {

// The first line into text, read byte by byte so that nothing after it is taken from a
// shared descriptor and no library buffer keeps a copy; the room for the longest PIN is made
// first, so that no copy is left behind when text grows. Why it cannot be read (text wiped),
// nothing when the line was read: a line longer than FileLimit::Pin (an endless source such as
// /dev/zero) is refused once the limit is passed.
Fault ReadFirstLine(int descriptor, std::string& text)
{
    text.reserve(FileLimit::Pin + 1);
    char c = 0;
    ssize_t got = 0;
    while (text.size() <= FileLimit::Pin && (got = ::read(descriptor, &c, 1)) == 1 && c != '\n')
        text += c;
    c = 0;
    const int error = errno;
    if (got < 0 || text.size() > FileLimit::Pin) {
        WipeText(text);
        return Fault(got < 0 ? std::strerror(error)
                             : "the first line is longer than the limit of " + SizeText(FileLimit::Pin));
    }
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return {};
}

// Why the open PIN file is no source to read: a device (such as the endless /dev/zero) or a
// socket is refused before it is read; a regular file or a pipe is read.
Fault SourceKindProblem(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return Fault(std::strerror(errno));
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISSOCK(status.st_mode))
        return Fault("not a regular file or pipe");
    return {};
}

} // namespace

std::pair<std::string, std::string> SplitPinOption(const std::string& text)
{
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos)
        return {std::string(), text};
    return {text.substr(0, equals), text.substr(equals + 1)};
}

PinReader::PinReader(PinSources sources, std::ostream& prompt, std::istream& input, bool inputIsTerminal)
    : m_sources(std::move(sources)), m_prompt(prompt), m_input(input), m_inputIsTerminal(inputIsTerminal)
{
}

const PinSource& PinReader::SourceOf(const std::string& token) const
{
    const auto own = m_sources.byToken.find(token);
    return own != m_sources.byToken.end() ? own->second : m_sources.anyToken;
}

bool PinReader::MayWait(const std::string& token) const
{
    const PinSource& source = SourceOf(token);
    struct stat status {};
    if (!source.file.empty())
        return ::stat(source.file.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
    if (source.descriptor >= 0)
        return ::fstat(source.descriptor, &status) == 0 && !S_ISREG(status.st_mode);
    return m_inputIsTerminal;
}

std::optional<Pin> PinReader::Read(const std::string& token)
{
    const PinSource& source = SourceOf(token);
    if (!source.file.empty())
        return FromFile(source.file);
    if (source.descriptor >= 0)
        return FromDescriptor(source.descriptor);
    return FromTerminal(token);
}

Pin PinReader::FromFile(const std::string& file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        if (error == ENOENT)
            throw HALVERN_ERROR(CTokenException, CTokenErrorCodes::PinFileAbsent).AddParameter(file);
        throw HALVERN_ERROR(CTokenException, CTokenErrorCodes::PinFileUnreadable)
            .AddParameter(file)
            .AddParameter(std::strerror(error));
    }
    std::string text;
    Fault problem = SourceKindProblem(descriptor);
    if (!problem)
        problem = ReadFirstLine(descriptor, text);
    ::close(descriptor);
    if (problem)
        throw HALVERN_ERROR(CTokenException, CTokenErrorCodes::PinFileUnreadable)
            .AddParameter(file)
            .AddParameter(problem.Reason());
    return Pin(text);
}

Pin PinReader::FromDescriptor(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_WRONLY)
        throw HALVERN_ERROR(CTokenException, CTokenErrorCodes::PinDescriptorNotOpen)
            .AddParameter(std::to_string(descriptor));
    std::string text;
    if (const Fault problem = ReadFirstLine(descriptor, text))
        throw HALVERN_ERROR(CTokenException, CTokenErrorCodes::PinDescriptorUnreadable)
            .AddParameter(std::to_string(descriptor))
            .AddParameter(problem.Reason());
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
