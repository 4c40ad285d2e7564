#include "files/FolderLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileCalls.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr mode_t LockFileMode = 0600;
// How often a held lock is tried again while waiting.
constexpr std::chrono::milliseconds PollInterval(50);

std::string SystemReason(const std::string& path)
{
    return path + ": " + std::strerror(errno);
}

void Close(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// flock tried until it succeeds or the deadline passes, the notice said once when it has
// to wait; empty when locked, else the reason.
std::string Acquire(int fd, int operation, const std::string& path, const LockWait& wait, Clock::time_point deadline,
                    bool& noticed)
{
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return SystemReason(path);
        if (Clock::now() >= deadline)
            return path + ": another operation held it for " + std::to_string(wait.limitSeconds) +
                   " s; try again when it has finished, or give a longer --lock-wait";
        if (!noticed && wait.notice)
            wait.notice("Waiting for " + path + ", held by another operation (at most " +
                        std::to_string(wait.limitSeconds) + " s) ...");
        noticed = true;
        std::this_thread::sleep_for(PollInterval);
    }
    return "";
}

// Whether the file system locks fd with operation: true when it did, or when another holds
// it; false when it takes no such lock at all.
bool Lockable(int fd, int operation)
{
    while (::flock(fd, operation | LOCK_NB) != 0) {
        if (errno != EINTR)
            return errno == EWOULDBLOCK;
    }
    return true;
}

// Whether fd is the file path names now (following its links).
bool IsFileAt(int fd, const std::string& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

} // namespace

const char* const FolderLock::FileName = "halvern.lock";

FolderLock::FolderLock(std::string directory, Mode mode, LockWait wait, std::string registerFile)
    : m_directory(std::move(directory)), m_mode(mode), m_wait(std::move(wait)),
      m_registerPath(registerFile.empty() ? std::string() : PathInFolder(m_directory, registerFile))
{
    Take();
}

FolderLock::~FolderLock()
{
    Release();
}

void FolderLock::Release()
{
    Close(m_registerFd);
    Close(m_registerFolderDirFd);
    Close(m_registerFolderFd);
    Close(m_folderFd);
    Close(m_fd);
}

bool FolderLock::Retake()
{
    Release();
    return Take();
}

bool FolderLock::Take()
{
    m_reason.clear();
    if (TakeLockFile(m_directory, m_fd, m_folderFd) && TakeRegisterFolder() && TakeRegister())
        return true;
    Release();
    return false;
}

bool FolderLock::TakeLockFile(const std::string& folder, int& fd, int& folderFd)
{
    const std::string path = PathInFolder(folder, FileName);
    const bool reading = m_mode == Mode::Read;
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    fd = reading ? ::open(path.c_str(), O_RDONLY | flags) : ::open(path.c_str(), O_RDWR | O_CREAT | flags, LockFileMode);
    // A reader that finds no lock file, or may not open it, holds the folder alone.
    if (fd < 0 && !reading) {
        m_reason = SystemReason(path);
        return false;
    }
    const int operation = reading ? LOCK_SH : LOCK_EX;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(m_wait.limitSeconds);
    bool noticed = false;
    if (fd >= 0) {
        m_reason = Acquire(fd, operation, path, m_wait, deadline, noticed);
        if (!m_reason.empty())
            return false;
    }
    // The folder stands for the lock file where a reader cannot use it. A file system that
    // locks no folders leaves the lock file alone to order the operations, and a reader
    // without either reads unlocked: the files it reads are each replaced whole, never
    // written in place.
    folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0 || !Lockable(folderFd, operation)) {
        Close(folderFd);
        return true;
    }
    m_reason = Acquire(folderFd, operation, path, m_wait, deadline, noticed);
    return m_reason.empty();
}

bool FolderLock::TakeRegisterFolder()
{
    if (m_registerPath.empty())
        return true;
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(m_registerPath, error);
    if (error)
        return true;
    const std::filesystem::path folder = real.parent_path();
    const std::filesystem::path own = std::filesystem::canonical(m_directory.empty() ? "." : m_directory, error);
    if (error || folder == own)
        return true;
    return TakeLockFile(folder.string(), m_registerFolderFd, m_registerFolderDirFd);
}

bool FolderLock::TakeRegister()
{
    if (m_registerPath.empty())
        return true;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(m_wait.limitSeconds);
    bool noticed = false;
    for (;;) {
        // A missing register, or one that is no regular file, has nothing to share: the
        // folder's lock covers it, and reading it reports it.
        m_registerFd = ::open(m_registerPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat status {};
        if (m_registerFd < 0 || ::fstat(m_registerFd, &status) != 0 || !S_ISREG(status.st_mode)) {
            Close(m_registerFd);
            return true;
        }
        m_reason = Acquire(m_registerFd, m_mode == Mode::Read ? LOCK_SH : LOCK_EX, m_registerPath, m_wait, deadline,
                           noticed);
        if (!m_reason.empty())
            return false;
        // Another folder's operation may have replaced the file while this one waited.
        if (IsFileAt(m_registerFd, m_registerPath))
            return true;
        Close(m_registerFd);
    }
}
