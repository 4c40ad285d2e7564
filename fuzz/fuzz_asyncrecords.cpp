// The asynchronous exchanges read back from a register's audit entries (AsyncRecords::Read),
// as anyone who may write to the folder could have left them. Each input line is one audit
// entry: a digit choosing its event (request, decision, callback, other), a tab, the holder,
// a tab and the detail. Only the reader's refusal is expected.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "online/AsyncExchange.h"

namespace {

constexpr std::size_t MaxEntries = 64;
const char* const Events[] = {"asynchronous request", "asynchronous decision", "callback", "settings"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Register empty = Register::FromImage("", "register");
    static const std::string emptyImage = empty.Image();
    Register entries = Register::FromImage(emptyImage, "register");
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    std::size_t count = 0;
    for (std::string line; count < MaxEntries && std::getline(lines, line); ++count) {
        const std::size_t holderEnd = line.find('\t', 2);
        if (line.size() < 2 || line[1] != '\t' || holderEnd == std::string::npos)
            continue;
        const char* event = Events[static_cast<unsigned char>(line[0]) % 4];
        entries.AddEvent({1, "fuzz"}, event, line.substr(2, holderEnd - 2), line.substr(holderEnd + 1));
    }
    try {
        for (const AsyncExchange& exchange : AsyncRecords::Read(entries))
            AsyncRecords::Find(entries, exchange.id);
    } catch (const std::runtime_error&) {
    }
    return 0;
}
