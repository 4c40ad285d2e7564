#include "files/FileTransaction.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileCalls.h"
#include "files/TransactionJournal.h"

namespace {

using Failure = FileWriter::Failure;

using State = TransactionJournal::State;
using Recovery = FileTransaction::Recovery;

const char* const TemporarySuffix = TransactionJournal::TemporaryMark;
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

// A folder opened to act on its entries by name alone, closed at the end.
class OpenFolder {
public:
    explicit OpenFolder(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenFolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// Why the journal's file, open as fd, cannot be trusted; nothing when it can: a regular file
// of the user's own, that no one else may read or write, and not too large to read.
Fault JournalFileFault(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return Fault(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return Fault("it is not a regular file");
    if (status.st_uid != ::geteuid())
        return Fault("it belongs to user " + std::to_string(status.st_uid) + ", not to this user (" +
                     std::to_string(::geteuid()) + ")");
    if ((status.st_mode & 077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(status.st_mode & 07777));
        return Fault(std::string("other users may read or write it (mode ") + mode + ")");
    }
    if (static_cast<std::uintmax_t>(status.st_size) > TransactionJournal::MaxBytes)
        return Fault("it is larger than " + std::to_string(TransactionJournal::MaxBytes) + " bytes");
    return {};
}

// Reads the journal name in folder into text when there is one to trust; the fault when
// there is one but it cannot be trusted; absent, and no fault, when there is none. Anything
// but a regular file is never opened for more than its kind, and a pipe never waited for.
Fault ReadJournalFile(int folder, const std::string& name, bool& absent, std::string& text)
{
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        absent = errno == ENOENT;
        return absent ? Fault() : Fault(std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode))
        return Fault(S_ISLNK(status.st_mode) ? "it is a symbolic link" : "it is not a regular file");
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return Fault(std::strerror(errno));
    Fault fault = JournalFileFault(fd);
    char buffer[4096];
    ssize_t got = 0;
    while (!fault && (got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() <= TransactionJournal::MaxBytes)
        text.append(buffer, static_cast<std::size_t>(got));
    if (!fault && got < 0)
        fault = Fault(std::strerror(errno));
    ::close(fd);
    return fault;
}

// Why the temporary name in folder cannot be one this program wrote; nothing when it can,
// or when it is gone.
Fault TemporaryFault(int folder, const std::string& name)
{
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Fault() : Fault(name + ": " + std::strerror(errno));
    if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return Fault("\"" + name + "\" is not a file this user's program wrote");
    return {};
}

// Reads the journal in folder into journal when it is one to trust; otherwise the fault, or
// absent when there is none.
Fault TrustedJournal(int folder, const std::string& name, bool& absent, TransactionJournal& journal)
{
    std::string text;
    if (Fault fault = ReadJournalFile(folder, name, absent, text))
        return fault;
    if (absent)
        return {};
    if (Fault fault = TransactionJournal::Parse(text, journal))
        return fault;
    for (const TransactionJournal::Entry& entry : journal.entries)
        if (Fault fault = TemporaryFault(folder, entry.temporary))
            return fault;
    return {};
}

} // namespace

bool FileTransaction::FileIdentity::operator==(const FileIdentity& other) const
{
    return found && other.found && device == other.device && inode == other.inode && name == other.name;
}

FileTransaction::FileIdentity FileTransaction::IdentityOf(const std::string& path)
{
    struct stat folder {};
    FileIdentity identity;
    identity.name = NameOf(path);
    if (::stat(DirectoryOf(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode)) {
        identity.found = true;
        identity.device = folder.st_dev;
        identity.inode = folder.st_ino;
    }
    return identity;
}

FileTransaction::FileTransaction(std::string journalPath)
    : m_journalPath(std::move(journalPath)), m_journal(IdentityOf(m_journalPath)),
      m_temporaryEnding(TemporaryEnding())
{
    Keep({m_journalPath, m_journalPath + TemporarySuffix});
}

void FileTransaction::Keep(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        m_kept.push_back(IdentityOf(path));
        m_kept.push_back(IdentityOf(LinkTarget(path)));
    }
}

void FileTransaction::Protect(const std::string& path, std::string reason)
{
    m_protected.emplace_back(IdentityOf(path), std::move(reason));
}

Fault FileTransaction::OutputFault(const std::string& path) const
{
    const FileIdentity identity = IdentityOf(path);
    // An empty path, or one ending in a folder, names no file to write.
    if (identity.name.empty() || identity.name == "." || identity.name == "..")
        return Fault("\"" + path + "\": not the name of a file; choose a file name");
    if (identity.name.find(TemporarySuffix) != std::string::npos)
        return Fault(path + ": the name of a temporary file of this program; choose another name");
    if (std::find(m_kept.begin(), m_kept.end(), identity) != m_kept.end())
        return Fault(path + ": a file this program keeps (its settings, register, journal or lock); choose another name");
    for (const auto& [file, reason] : m_protected)
        if (file == identity)
            return Fault(path + ": " + reason + "; choose another name");
    for (const StagedFile& file : m_files)
        if (file.identity == identity && file.target != path)
            return Fault(path + ": the same file as " + file.target + ", which this operation writes already");
    return {};
}

void FileTransaction::Stage(const std::string& target, const std::string& bytes)
{
    Add(target, SecretBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        FileWriter::Access::Usual, Kind::Output);
}

void FileTransaction::Stage(const std::string& target, SecretBytes bytes)
{
    Add(target, std::move(bytes), FileWriter::Access::OwnerOnly, Kind::Output);
}

void FileTransaction::StageOwn(const std::string& target, const std::string& bytes)
{
    Add(LinkTarget(target), SecretBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        FileWriter::Access::Usual, Kind::Own);
}

void FileTransaction::Add(const std::string& target, SecretBytes bytes, FileWriter::Access access, Kind kind)
{
    if (kind == Kind::Output)
        if (const Fault fault = OutputFault(target))
            throw std::runtime_error(fault.Reason());
    const FileIdentity identity = IdentityOf(target);
    for (StagedFile& file : m_files)
        if (file.target == target || file.identity == identity) {
            file.bytes = std::move(bytes);
            file.access = access;
            return;
        }
    m_files.push_back({target, target + m_temporaryEnding, identity, kind, std::move(bytes), access});
}

bool FileTransaction::InFolder(const StagedFile& file) const
{
    return file.identity.found && m_journal.found && file.identity.device == m_journal.device &&
           file.identity.inode == m_journal.inode;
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

std::optional<std::string> FileTransaction::JournalText(State state) const
{
    TransactionJournal journal;
    journal.state = state;
    for (const StagedFile& file : m_files)
        if (InFolder(file))
            journal.entries.push_back({file.identity.name + m_temporaryEnding, file.identity.name});
    std::string text = journal.Text();
    if (text.size() > TransactionJournal::MaxBytes)
        return std::nullopt;
    return text;
}

std::optional<FileWriter::Failure> FileTransaction::RenameOutside(Kind kind) const
{
    std::set<std::string> directories;
    for (const StagedFile& file : m_files) {
        if (file.kind != kind || InFolder(file))
            continue;
        if (::rename(file.temporary.c_str(), file.target.c_str()) != 0)
            return SystemFailure(Failure::Step::Write, file.target, errno);
        directories.insert(DirectoryOf(file.target));
    }
    SyncDirectories(directories);
    return std::nullopt;
}

std::optional<FileWriter::Failure> FileTransaction::HandOver()
{
    for (const StagedFile& file : m_files) {
        if (file.kind != Kind::Output)
            continue;
        const bool taken = std::any_of(m_group->m_files.begin(), m_group->m_files.end(),
                                       [&file](const StagedFile& other) { return other.identity == file.identity; });
        if (taken)
            return FileWriter::Failure{Failure::Step::Create,
                                       file.target + ": written already by another operation of this commit", EEXIST};
        if (const Fault fault = m_group->OutputFault(file.target))
            return FileWriter::Failure{Failure::Step::Create, fault.Reason(), EINVAL};
    }
    for (StagedFile& file : m_files)
        m_group->Add(file.target, std::move(file.bytes), file.access, file.kind);
    m_files.clear();
    return std::nullopt;
}

std::optional<FileWriter::Failure> FileTransaction::Commit()
{
    if (m_group)
        return HandOver();
    const std::optional<std::string> prepared = JournalText(State::Prepared);
    const std::optional<std::string> committing = JournalText(State::Committing);
    if (!prepared || !committing)
        return SystemFailure(Failure::Step::Create, m_journalPath, EFBIG);
    // A journal in place is one Recover has not finished, or one it refused: it stays.
    struct stat journal {};
    if (::lstat(m_journalPath.c_str(), &journal) == 0)
        return SystemFailure(Failure::Step::Create, m_journalPath, EEXIST);
    // The prepared journal only lets Recover remove the temporaries after a kill: it is not
    // flushed, since no target changes before the committing journal is in place.
    Reach(Step::Journal);
    if (!PutJournalUnflushed(m_journalPath, *prepared))
        return SystemFailure(Failure::Step::Create, m_journalPath, errno);

    // The temporaries and the committing journal, all flushed before the journal says so.
    // Outputs outside the folder are in place before the folder's files say they are.
    Reach(Step::Temporaries);
    std::optional<FileWriter::Failure> failure = WriteTemporaries(*committing);
    if (!failure)
        failure = RenameOutside(Kind::Output);
    if (failure) {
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
        if (!InFolder(file))
            continue;
        // From here on the new files count: a rename that fails is finished by Recover.
        if (::rename(file.temporary.c_str(), file.target.c_str()) != 0)
            return SystemFailure(Failure::Step::Write, file.target, errno);
        directories.insert(DirectoryOf(file.target));
    }
    SyncDirectories(directories);
    if (const auto ownFailure = RenameOutside(Kind::Own))
        return ownFailure;
    Reach(Step::Done);
    // The removal needs no flush: a journal that comes back after a crash names only
    // temporaries that are gone, renamed, and its recovery changes nothing.
    ::unlink(m_journalPath.c_str());
    return std::nullopt;
}

FileTransaction::Recovered FileTransaction::Recover(const std::string& journalPath)
{
    const OpenFolder folder(DirectoryOf(journalPath));
    if (folder.Fd() < 0) {
        if (errno == ENOENT)
            return {Recovery::Finished, {}};
        return {Recovery::Failed, Fault(DirectoryOf(journalPath) + ": " + std::strerror(errno))};
    }
    const std::string name = NameOf(journalPath);
    bool absent = false;
    TransactionJournal found;
    if (const Fault untrusted = TrustedJournal(folder.Fd(), name, absent, found))
        return {Recovery::Refused, Fault(journalPath + ": " + untrusted.Reason())};
    const TransactionJournal& journal = found;
    // The journal's next state, if a kill left it, is of no use.
    ::unlinkat(folder.Fd(), (name + TemporarySuffix).c_str(), 0);
    if (absent)
        return {Recovery::Finished, {}};
    for (const TransactionJournal::Entry& entry : journal.entries) {
        const bool done = journal.state == State::Prepared
                              ? ::unlinkat(folder.Fd(), entry.temporary.c_str(), 0) == 0 || errno == ENOENT
                              : ::renameat(folder.Fd(), entry.temporary.c_str(), folder.Fd(), entry.target.c_str()) == 0 ||
                                    errno == ENOENT;
        if (!done)
            return {Recovery::Failed, Fault(DirectoryOf(journalPath) + "/" + entry.target + ": " + std::strerror(errno))};
    }
    ::fsync(folder.Fd());
    ::unlinkat(folder.Fd(), name.c_str(), 0);
    ::fsync(folder.Fd());
    return {Recovery::Finished, {}};
}
