/*
 * Keeps a settings file in memory as the list of its lines and answers typed reads and writes by
 * searching and editing that list, so untouched lines, comments and blank lines survive a rewrite.
 * Load fills m_lines once. Lookups by key go through ForEachKeyLine, and numbers and booleans
 * travel as text through the string operations. An edit copies m_lines, changes it and ends in
 * SaveOrRestore, which writes the file, merely keeps the change while m_holding is set, or puts
 * the copy back. A failure remembered by Load blocks Save for the life of the object.
 */
#include "config/FileConfig.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileWriter.h"

namespace {

// An element of m_lines must stay one line of the file: a break inside a name or value would come
// back from the next Load as several lines, perhaps with a header or key of its own. A carriage
// return is refused too, although Load splits at line feeds only.
bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

bool AnyHasLineBreak(const StringList& texts)
{
    return std::any_of(texts.begin(), texts.end(), HasLineBreak);
}

CConfigLine ComposeKeyLine(const std::string& key, const std::string& value)
{
    return CConfigLine(key + " = " + value);
}

// The whole content of an open settings file; otherwise the failure naming it: a file
// that is no regular file, or is larger than any settings file, is never read.
Fault ReadSettingsText(int fd, const std::string& name, std::string& content)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return Fault(name + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return Fault(name + ": not a regular file");
    // Built ahead because the limit is checked twice: on the size fstat reports, before anything
    // is read, and again on the bytes received, since the file may grow between the two.
    const Fault tooLarge(name + ": larger than " + std::to_string(CFileConfig::MaxFileSize) + " bytes");
    if (status.st_size > static_cast<off_t>(CFileConfig::MaxFileSize))
        return tooLarge;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is no failure and is simply repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fault(name + ": " + std::strerror(errno));
        if (got == 0)
            return {};
        content.append(buffer, static_cast<std::size_t>(got));
        if (content.size() > CFileConfig::MaxFileSize)
            return tooLarge;
    }
}

CConfigLine ComposeHeader(const std::string& section)
{
    return CConfigLine("[" + section + "]");
}

// ParseInteger yields 64 bits, so the value is clamped before the cast: with a 32-bit int,
// "3000000000" gives 2147483647 instead of a wrapped negative number. Text without digits gives 0,
// so the callers cannot tell it from a stored 0.
int ParseInt(const std::string& text)
{
    return static_cast<int>(std::clamp<std::int64_t>(CConfigLine::ParseInteger(text), std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

} // namespace

CFileConfig::CFileConfig(const std::string& name) : CConfigStore(name), m_fileName(name + ".conf")
{
    Load();
}

void CFileConfig::Load()
{
    // Opened without waiting, so that a pipe in its place cannot hold the program.
    const int fd = ::open(m_fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A file that does not exist is the normal first start: m_lines stays empty, no failure is
        // kept, and the first save may create the file.
        if (errno != ENOENT)
            m_loadFailure = Fault(m_fileName + ": " + std::strerror(errno));
        return;
    }
    std::string content;
    // The failure text is built from errno inside the call, before close can change errno.
    m_loadFailure = ReadSettingsText(fd, m_fileName, content);
    ::close(fd);
    if (m_loadFailure)
        return;

    std::size_t start = 0;
    // The piece after the last line feed becomes a line too, even when it is empty: "a\nb\n" gives
    // "a", "b" and "". Text puts line feeds only between lines, so joining these gives back the
    // same bytes, with or without a final line feed.
    for (;;) {
        const std::size_t end = content.find('\n', start);
        if (end == std::string::npos) {
            m_lines.emplace_back(content.substr(start));
            return;
        }
        m_lines.emplace_back(content.substr(start, end - start));
        start = end + 1;
    }
}

std::string CFileConfig::Text() const
{
    std::string content;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            content += '\n';
        content += m_lines[i].Text();
    }
    return content;
}

bool CFileConfig::Save()
{
    // After a failed load m_lines does not hold what is on disk; writing it would replace the
    // user's file with little more than the latest change.
    if (m_loadFailure)
        return false;
    const FileWriter writer(FileWriter::Access::Usual, FileWriter::Links::WriteAtTarget);
    return !writer.Write(m_fileName, Text());
}

void CFileConfig::HoldChanges()
{
    // A second call while holding must not take a new copy, or a failed commit would return to a
    // state that already contains held changes.
    if (m_holding)
        return;
    m_beforeHold = m_lines;
    m_holding = true;
}

bool CFileConfig::CommitChanges()
{
    // Without a hold there is no earlier state to return to, so this is a plain save of the
    // current lines.
    if (!m_holding)
        return Save();
    // Cleared before saving, because SaveChange reports success without writing while m_holding is
    // set. The exchange also empties m_beforeHold for the next hold.
    m_holding = false;
    return SaveOrRestore(std::exchange(m_beforeHold, {}));
}

bool CFileConfig::SaveChange()
{
    return m_holding || Save();
}

// Callers pass the copy they took before their edit. During a hold SaveChange succeeds at once and
// that copy is dropped; undoing is then left to CommitChanges with its older copy.
bool CFileConfig::SaveOrRestore(std::vector<CConfigLine> before)
{
    if (SaveChange())
        return true;
    m_lines = std::move(before);
    return false;
}

template <typename Visit>
void CFileConfig::ForEachKeyLine(const std::string& section, Visit visit) const
{
    // Every header switches the state on or off, so a section whose header occurs several times is
    // visited in all its parts.
    bool inSection = section.empty();
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const CConfigLine& line = m_lines[i];
        if (line.IsSection())
            inSection = line.Section() == section;
        else if (inSection && line.IsKey() && !visit(i))
            return;
    }
}

std::vector<std::size_t> CFileConfig::FindKeyLines(const std::string& section, const std::string& key) const
{
    std::vector<std::size_t> found;
    ForEachKeyLine(section, [&](std::size_t i) {
        if (m_lines[i].Key() == key)
            found.push_back(i);
        return true;
    });
    return found;
}

// With a repeated key the first line counts. ReadString, WriteString and RemoveKey all use this
// search, so they agree on which line they mean.
std::size_t CFileConfig::FindKeyLine(const std::string& section, const std::string& key) const
{
    std::size_t found = None;
    ForEachKeyLine(section, [&](std::size_t i) {
        if (m_lines[i].Key() != key)
            return true;
        found = i;
        return false;
    });
    return found;
}

std::size_t CFileConfig::FindHeader(const std::string& section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].IsSection() && m_lines[i].Section() == section)
            return i;
    }
    return None;
}

// For the empty name the result may be 0, a line that is itself a key line or a comment and not a
// header.
std::size_t CFileConfig::FindFirstLine(const std::string& section) const
{
    if (section.empty() && !m_lines.empty() && !m_lines.front().IsSection())
        return 0;
    return FindHeader(section);
}

bool CFileConfig::ReadBytesList(const std::string&, const std::string&, ByteStringList&, bool)
{
    return false;
}

bool CFileConfig::ReadBytes(const std::string&, const std::string&, ByteString&, bool)
{
    return false;
}

bool CFileConfig::ReadStringList(const std::string& section, const std::string& key, StringList& out, bool)
{
    const std::vector<std::size_t> found = FindKeyLines(section, key);
    if (found.empty())
        return false;
    // Cleared only once a match is certain, so a failed read leaves out untouched.
    out.clear();
    for (const std::size_t i : found)
        out.push_back(m_lines[i].Value());
    return true;
}

bool CFileConfig::ReadString(const std::string& section, const std::string& key, std::string& out, bool)
{
    const std::size_t i = FindKeyLine(section, key);
    if (i == None)
        return false;
    out = m_lines[i].Value();
    return true;
}

bool CFileConfig::ReadIntList(const std::string& section, const std::string& key, IntList& out, bool machine)
{
    StringList texts;
    if (!ReadStringList(section, key, texts, machine))
        return false;
    for (const std::string& text : texts)
        out.push_back(ParseInt(text));
    return true;
}

bool CFileConfig::ReadInt(const std::string& section, const std::string& key, int& out, bool machine)
{
    std::string text;
    if (!ReadString(section, key, text, machine))
        return false;
    out = ParseInt(text);
    return true;
}

bool CFileConfig::ReadBool(const std::string& section, const std::string& key, bool& out, bool machine)
{
    std::string text;
    if (!ReadString(section, key, text, machine))
        return false;
    // The case is ignored, so "TRUE" reads as true; other text such as "1" or "yes" reads as
    // false, and the read still succeeds. Taking unsigned char matters because tolower is
    // undefined for negative char values other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    out = text == "true";
    return true;
}

bool CFileConfig::WriteBytesList(const std::string&, const std::string&, const ByteStringList&, bool)
{
    return false;
}

bool CFileConfig::WriteBytes(const std::string&, const std::string&, const ByteString&, bool)
{
    return false;
}

bool CFileConfig::WriteString(const std::string& section, const std::string& key, const std::string& value,
                              bool machine)
{
    if (machine || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    // The copy is taken before the first edit, since SaveOrRestore needs the lines as they were.
    std::vector<CConfigLine> before = m_lines;
    const std::size_t existing = FindKeyLine(section, key);
    const std::size_t header = existing == None ? FindHeader(section) : None;
    if (existing != None) {
        m_lines[existing].SetValue(value);
    } else if (header != None) {
        // A new key goes directly below the first header of the section, above the keys already
        // there.
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(header) + 1, ComposeKeyLine(key, value));
    } else {
        // An unknown section is appended at the end behind an empty line. For a file that did not
        // exist, the text becomes an empty line, "[section]" and "key = value".
        m_lines.emplace_back("");
        m_lines.push_back(ComposeHeader(section));
        m_lines.push_back(ComposeKeyLine(key, value));
    }
    return SaveOrRestore(std::move(before));
}

bool CFileConfig::WriteStringList(const std::string& section, const std::string& key, const StringList& value,
                                  bool machine)
{
    if (machine || HasLineBreak(section) || HasLineBreak(key) || AnyHasLineBreak(value))
        return false;
    std::vector<CConfigLine> before = m_lines;

    const std::vector<std::size_t> matches = FindKeyLines(section, key);
    const std::size_t reused = std::min(matches.size(), value.size());
    for (std::size_t n = 0; n < reused; ++n)
        m_lines[matches[n]].SetValue(value[n]);
    // Erased from the highest index down, so that the smaller indices still to be used,
    // matches[reused - 1] included, keep pointing at their lines.
    for (std::size_t n = matches.size(); n > reused; --n)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(matches[n - 1]));

    if (reused < value.size()) {
        std::size_t at = reused > 0 ? matches[reused - 1] + 1 : None;
        if (at == None) {
            const std::size_t first = FindFirstLine(section);
            if (first != None) {
                // Below the first line of the section, so new keys follow its header and do not
                // land in the section before it.
                at = first + 1;
            } else {
                m_lines.emplace_back("");
                m_lines.push_back(ComposeHeader(section));
                at = m_lines.size();
            }
        }
        std::vector<CConfigLine> added;
        for (std::size_t n = reused; n < value.size(); ++n)
            added.push_back(ComposeKeyLine(key, value[n]));
        // Inserted as one block, which keeps the elements in list order; ReadStringList returns
        // them in file order.
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
    }
    return SaveOrRestore(std::move(before));
}

bool CFileConfig::WriteIntList(const std::string& section, const std::string& key, const IntList& value,
                               bool machine)
{
    StringList texts;
    for (const int number : value)
        texts.push_back(std::to_string(number));
    return WriteStringList(section, key, texts, machine);
}

bool CFileConfig::WriteInt(const std::string& section, const std::string& key, int value, bool machine)
{
    return WriteString(section, key, std::to_string(value), machine);
}

bool CFileConfig::WriteBool(const std::string& section, const std::string& key, bool value, bool machine)
{
    return WriteString(section, key, value ? "true" : "false", machine);
}

bool CFileConfig::RemoveSection(const std::string& section, bool machine)
{
    // A machine-wide removal takes the same way out as a section that does not exist: false, with
    // nothing changed or saved.
    const std::size_t start = machine ? None : FindFirstLine(section);
    if (start == None)
        return false;
    std::vector<CConfigLine> before = m_lines;
    std::size_t end = m_lines.size();
    for (std::size_t i = start + 1; i < m_lines.size(); ++i) {
        if (m_lines[i].IsSection() && m_lines[i].Section() != section) {
            end = i - 1;
            break;
        }
    }
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(start),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(end));
    return SaveOrRestore(std::move(before));
}

bool CFileConfig::RemoveKey(const std::string& section, const std::string& key, bool machine)
{
    const std::size_t i = machine ? None : FindKeyLine(section, key);
    if (i == None)
        return false;
    std::vector<CConfigLine> before = m_lines;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
    return SaveOrRestore(std::move(before));
}

// Repeated headers count once, in the order they first appear. Keys above the first header add no
// name here, though EnumKeys finds them under the empty name.
bool CFileConfig::EnumSections(StringList& out)
{
    StringList names;
    for (const CConfigLine& line : m_lines) {
        if (line.IsSection() && std::find(names.begin(), names.end(), line.Section()) == names.end())
            names.push_back(line.Section());
    }
    if (names.empty())
        return false;
    out = std::move(names);
    return true;
}

bool CFileConfig::EnumKeys(const std::string& section, StringList& out)
{
    StringList keys;
    ForEachKeyLine(section, [&](std::size_t i) {
        if (std::find(keys.begin(), keys.end(), m_lines[i].Key()) == keys.end())
            keys.push_back(m_lines[i].Key());
        return true;
    });
    // A section without keys and a section that does not exist both give false, and out keeps its
    // content.
    if (keys.empty())
        return false;
    out = std::move(keys);
    return true;
}
