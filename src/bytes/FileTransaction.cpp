#include "bytes/FileTransaction.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bytes/FileCalls.h"

namespace {

using Failure = FileWriter::Failure;

const char* const TemporarySuffix = ".kestrum-new";
const char* const Prepared = "prepared";
const char* const Committing = "committing";
constexpr mode_t NewFileMode = 0666;
constexpr mode_t OwnerOnlyMode = 0600;

// The file the links starting at path end at; path itself when it is no link.
std::string LinkTarget(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved.string();
}

// Creates path afresh (never through a link), writes, flushes and closes it; false with
// errno, the file removed.
bool WriteNewFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    const bool written = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        errno = written ? errno : error;
        return false;
    }
    return true;
}

// The mode a new file for target gets: the owner's alone for private files, else that of
// the file it replaces, else that of any new file less the umask.
mode_t ModeFor(const std::string& target, FileWriter::Access access)
{
    if (access == FileWriter::Access::OwnerOnly)
        return OwnerOnlyMode;
    struct stat old {};
    if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return NewFileMode & ~mask;
}

// A target the transaction may replace: absent, a link, or a regular file the user may
// write; errno when not.
bool Replaceable(const std::string& target)
{
    struct stat old {};
    if (::lstat(target.c_str(), &old) != 0)
        return errno == ENOENT;
    if (S_ISLNK(old.st_mode))
        return true;
    if (S_ISDIR(old.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// The journal: its state on the first line, then each temporary and target as
// "<length>:<path>", so that any byte may stand in a path.
struct Journal {
    std::string state;
    std::vector<std::pair<std::string, std::string>> renames;
};

void AppendPath(std::string& text, const std::string& path)
{
    text += std::to_string(path.size()) + ":" + path;
}

bool ReadPath(const std::string& text, std::size_t& at, std::string& path)
{
    const std::size_t colon = text.find(':', at);
    if (colon == std::string::npos)
        return false;
    std::size_t length = 0;
    try {
        length = std::stoul(text.substr(at, colon - at));
    } catch (const std::exception&) {
        return false;
    }
    if (colon + 1 + length > text.size())
        return false;
    path = text.substr(colon + 1, length);
    at = colon + 1 + length;
    return true;
}

std::optional<Journal> ReadJournal(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    Journal journal;
    const std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos)
        return std::nullopt;
    journal.state = text.substr(0, lineEnd);
    std::size_t at = lineEnd + 1;
    while (at < text.size()) {
        std::string temporary;
        std::string target;
        if (!ReadPath(text, at, temporary) || !ReadPath(text, at, target))
            return std::nullopt;
        journal.renames.emplace_back(temporary, target);
    }
    return journal;
}

// Replaces the journal by its new state: written beside it, flushed and renamed.
bool WriteJournal(const std::string& path, const std::string& text)
{
    const std::string temporary = path + TemporarySuffix;
    if (!WriteNewFile(temporary, text, OwnerOnlyMode))
        return false;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    SyncDirectory(DirectoryOf(path));
    return true;
}

void RemoveJournal(const std::string& path)
{
    ::unlink(path.c_str());
    SyncDirectory(DirectoryOf(path));
}

} // namespace

FileTransaction::FileTransaction(std::string journalPath) : m_journalPath(std::move(journalPath)) {}

void FileTransaction::Stage(const std::string& target, std::string bytes, FileWriter::Access access,
                            FileWriter::Links links)
{
    const std::string path = links == FileWriter::Links::WriteAtTarget ? LinkTarget(target) : target;
    for (StagedFile& file : m_files)
        if (file.target == path) {
            file.bytes = std::move(bytes);
            file.access = access;
            return;
        }
    m_files.push_back({path, path + TemporarySuffix, std::move(bytes), access});
}

void FileTransaction::Reach(Step step) const
{
    if (m_hook)
        m_hook(step);
}

std::optional<FileWriter::Failure> FileTransaction::WriteTemporaries() const
{
    for (const StagedFile& file : m_files) {
        if (!Replaceable(file.target))
            return SystemFailure(Failure::Step::Create, file.target, errno);
        if (!WriteNewFile(file.temporary, file.bytes, ModeFor(file.target, file.access)))
            return SystemFailure(Failure::Step::Write, file.target, errno);
    }
    return std::nullopt;
}

void FileTransaction::RemoveTemporaries() const
{
    for (const StagedFile& file : m_files)
        ::unlink(file.temporary.c_str());
}

std::optional<FileWriter::Failure> FileTransaction::Commit()
{
    std::string renames;
    for (const StagedFile& file : m_files) {
        AppendPath(renames, file.temporary);
        AppendPath(renames, file.target);
    }
    Reach(Step::Journal);
    if (!WriteJournal(m_journalPath, std::string(Prepared) + "\n" + renames))
        return SystemFailure(Failure::Step::Create, m_journalPath, errno);

    Reach(Step::Temporaries);
    if (const auto failure = WriteTemporaries()) {
        RemoveTemporaries();
        RemoveJournal(m_journalPath);
        return failure;
    }

    Reach(Step::Committing);
    if (!WriteJournal(m_journalPath, std::string(Committing) + "\n" + renames)) {
        const int error = errno;
        RemoveTemporaries();
        RemoveJournal(m_journalPath);
        return SystemFailure(Failure::Step::Write, m_journalPath, error);
    }

    Reach(Step::Renames);
    std::set<std::string> directories;
    for (const StagedFile& file : m_files) {
        // From here on the new files count: a rename that fails is finished by Recover.
        if (::rename(file.temporary.c_str(), file.target.c_str()) != 0)
            return SystemFailure(Failure::Step::Write, file.target, errno);
        directories.insert(DirectoryOf(file.target));
    }
    for (const std::string& directory : directories)
        SyncDirectory(directory);
    Reach(Step::Done);
    RemoveJournal(m_journalPath);
    return std::nullopt;
}

bool FileTransaction::Recover(const std::string& journalPath, std::string& reason)
{
    ::unlink((journalPath + TemporarySuffix).c_str());
    struct stat status {};
    if (::lstat(journalPath.c_str(), &status) != 0)
        return true;
    const std::optional<Journal> journal = ReadJournal(journalPath);
    if (!journal || (journal->state != Prepared && journal->state != Committing)) {
        reason = journalPath + ": the journal of an unfinished operation cannot be read";
        return false;
    }
    std::set<std::string> directories;
    for (const auto& [temporary, target] : journal->renames) {
        directories.insert(DirectoryOf(target));
        if (journal->state == Prepared) {
            ::unlink(temporary.c_str());
            continue;
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0 && errno != ENOENT) {
            reason = target + ": " + std::strerror(errno);
            return false;
        }
    }
    for (const std::string& directory : directories)
        SyncDirectory(directory);
    RemoveJournal(journalPath);
    return true;
}
