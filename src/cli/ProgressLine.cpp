#include "cli/ProgressLine.h"

#include <utility>

namespace {

// Folders with fewer files are read too fast for a progress line.
constexpr std::size_t MinimumTotal = 1000;
// The line is rewritten after every so many files.
constexpr std::size_t Step = 100;

} // namespace

ProgressLine::ProgressLine(std::ostream& out, bool terminal, std::string doing, std::string items)
    : m_out(out), m_terminal(terminal), m_doing(std::move(doing)), m_items(std::move(items))
{
}

void ProgressLine::Show(std::size_t done, std::size_t total)
{
    if (!m_terminal || total < MinimumTotal)
        return;
    if (done == total)
        m_out << "\r\033[K" << std::flush;
    else if (done % Step == 0)
        m_out << "\r" << m_doing << ": " << done << " of " << total << " " << m_items << std::flush;
}
