#include "bytes/FileTransaction.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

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

// A file written and not yet flushed.
struct WrittenFile {
    std::string path;
    int fd;
};

// Creates path afresh (never through a link) and writes it, leaving it open in files to be
// flushed; false with errno, the file removed.
bool WriteNewFile(const std::string& path, std::string_view bytes, mode_t mode, std::vector<WrittenFile>& files)
{
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    if (!WriteAll(fd, bytes) || ::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        errno = error;
        return false;
    }
    files.push_back({path, fd});
    return true;
}

// Flushes and closes every file. The flushes run side by side, so that the file system
// writes its log once for all of them rather than once per file. The first file that
// failed, with its errno, when any did.
std::optional<std::pair<std::string, int>> FlushAndClose(std::vector<WrittenFile>& files)
{
    std::vector<int> errors(files.size(), 0);
    const auto flush = [&files, &errors](std::size_t index) {
        if (::fsync(files[index].fd) != 0)
            errors[index] = errno;
    };
    std::vector<std::thread> flushes;
    for (std::size_t index = 1; index < files.size(); ++index)
        flushes.emplace_back(flush, index);
    if (!files.empty())
        flush(0);
    for (std::thread& thread : flushes)
        thread.join();
    std::optional<std::pair<std::string, int>> failure;
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (::close(files[index].fd) != 0 && errors[index] == 0)
            errors[index] = errno;
        if (errors[index] != 0 && !failure)
            failure = std::make_pair(files[index].path, errors[index]);
    }
    files.clear();
    return failure;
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

// The journal's new state, written beside it and left open in files to be flushed.
bool StageJournal(const std::string& path, const std::string& text, std::vector<WrittenFile>& files)
{
    return WriteNewFile(path + TemporarySuffix, text, OwnerOnlyMode, files);
}

// Puts the journal's new state, written beside it, in its place; false with errno.
bool PlaceJournal(const std::string& path)
{
    const std::string temporary = path + TemporarySuffix;
    if (::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    const int error = errno;
    ::unlink(temporary.c_str());
    errno = error;
    return false;
}

// Writes the journal's state beside it and puts it in place without flushing it; false
// with errno.
bool PutJournalUnflushed(const std::string& path, const std::string& text)
{
    std::vector<WrittenFile> written;
    if (!StageJournal(path, text, written))
        return false;
    if (::close(written.front().fd) != 0) {
        const int error = errno;
        ::unlink((path + TemporarySuffix).c_str());
        errno = error;
        return false;
    }
    return PlaceJournal(path);
}

// Flushes each folder once, however the paths name it ("." and its full path).
void SyncDirectories(const std::set<std::string>& directories)
{
    std::set<std::pair<dev_t, ino_t>> synced;
    for (const std::string& directory : directories) {
        struct stat status {};
        if (::stat(directory.c_str(), &status) == 0 && !synced.insert({status.st_dev, status.st_ino}).second)
            continue;
        SyncDirectory(directory);
    }
}

void RemoveJournal(const std::string& path)
{
    ::unlink(path.c_str());
    SyncDirectory(DirectoryOf(path));
}

// The ending of this transaction's temporaries: ".kestrum-new" and a random part, so that
// no later transaction writes a file that an old journal names.
std::string TemporaryEnding()
{
    std::random_device random;
    return TemporarySuffix + RandomEnding(random);
}

} // namespace

FileTransaction::FileTransaction(std::string journalPath)
    : m_journalPath(std::move(journalPath)), m_temporaryEnding(TemporaryEnding())
{
}

void FileTransaction::Stage(const std::string& target, const std::string& bytes, FileWriter::Links links)
{
    Add(target, SecretBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        FileWriter::Access::Usual, links);
}

void FileTransaction::Stage(const std::string& target, SecretBytes bytes)
{
    Add(target, std::move(bytes), FileWriter::Access::OwnerOnly, FileWriter::Links::Replace);
}

void FileTransaction::Add(const std::string& target, SecretBytes bytes, FileWriter::Access access,
                          FileWriter::Links links)
{
    const std::string path = links == FileWriter::Links::WriteAtTarget ? LinkTarget(target) : target;
    for (StagedFile& file : m_files)
        if (file.target == path) {
            file.bytes = std::move(bytes);
            file.access = access;
            return;
        }
    m_files.push_back({path, path + m_temporaryEnding, std::move(bytes), access});
}

std::vector<std::string> FileTransaction::Targets() const
{
    std::vector<std::string> targets;
    for (const StagedFile& file : m_files)
        targets.push_back(file.target);
    return targets;
}

std::optional<std::string> FileTransaction::Staged(const std::string& target) const
{
    for (const StagedFile& file : m_files)
        if (file.target == target)
            return file.access == FileWriter::Access::OwnerOnly ? std::nullopt
                                                                : std::optional<std::string>(file.bytes.View());
    return std::nullopt;
}

void FileTransaction::Reach(Step step) const
{
    if (m_hook)
        m_hook(step);
}

std::optional<FileWriter::Failure> FileTransaction::WriteTemporaries(const std::string& journal) const
{
    std::vector<WrittenFile> written;
    std::optional<FileWriter::Failure> failure;
    for (const StagedFile& file : m_files) {
        if (!Replaceable(file.target))
            failure = SystemFailure(Failure::Step::Create, file.target, errno);
        else if (!WriteNewFile(file.temporary, file.bytes.View(), ModeFor(file.target, file.access), written))
            failure = SystemFailure(Failure::Step::Write, file.target, errno);
        if (failure)
            break;
    }
    if (!failure && !StageJournal(m_journalPath, journal, written))
        failure = SystemFailure(Failure::Step::Write, m_journalPath, errno);
    if (failure) {
        for (const WrittenFile& file : written)
            ::close(file.fd);
        return failure;
    }
    const auto flushFailure = FlushAndClose(written);
    if (flushFailure) {
        const auto staged = std::find_if(m_files.begin(), m_files.end(), [&flushFailure](const StagedFile& file) {
            return file.temporary == flushFailure->first;
        });
        failure = SystemFailure(Failure::Step::Write, staged == m_files.end() ? m_journalPath : staged->target,
                                flushFailure->second);
    }
    return failure;
}

void FileTransaction::RemoveTemporaries() const
{
    for (const StagedFile& file : m_files)
        ::unlink(file.temporary.c_str());
    ::unlink((m_journalPath + TemporarySuffix).c_str());
}

std::optional<FileWriter::Failure> FileTransaction::Commit()
{
    std::string renames;
    for (const StagedFile& file : m_files) {
        AppendPath(renames, file.temporary);
        AppendPath(renames, file.target);
    }
    // The prepared journal only lets Recover remove the temporaries after a kill: it is not
    // flushed, since no target changes before the committing journal is in place.
    Reach(Step::Journal);
    if (!PutJournalUnflushed(m_journalPath, std::string(Prepared) + "\n" + renames))
        return SystemFailure(Failure::Step::Create, m_journalPath, errno);

    // The temporaries and the committing journal, all flushed before the journal says so.
    Reach(Step::Temporaries);
    if (const auto failure = WriteTemporaries(std::string(Committing) + "\n" + renames)) {
        RemoveTemporaries();
        RemoveJournal(m_journalPath);
        return failure;
    }

    Reach(Step::Committing);
    if (!PlaceJournal(m_journalPath)) {
        const int error = errno;
        RemoveTemporaries();
        RemoveJournal(m_journalPath);
        return SystemFailure(Failure::Step::Write, m_journalPath, error);
    }
    SyncDirectory(DirectoryOf(m_journalPath));

    Reach(Step::Renames);
    std::set<std::string> directories;
    for (const StagedFile& file : m_files) {
        // From here on the new files count: a rename that fails is finished by Recover.
        if (::rename(file.temporary.c_str(), file.target.c_str()) != 0)
            return SystemFailure(Failure::Step::Write, file.target, errno);
        directories.insert(DirectoryOf(file.target));
    }
    SyncDirectories(directories);
    Reach(Step::Done);
    // The removal needs no flush: a journal that comes back after a crash names only
    // temporaries that are gone, renamed, and its recovery changes nothing.
    ::unlink(m_journalPath.c_str());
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
    SyncDirectories(directories);
    RemoveJournal(journalPath);
    return true;
}
