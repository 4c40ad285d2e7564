/*
 * Serialises work on a folder through an exclusive flock on a file inside it, tied to the lifetime
 * of the object.
 */
#include "bytes/FolderLock.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr mode_t LockFileMode = 0600;

} // namespace

const char* const FolderLock::FileName = "halvern.lock";

FolderLock::FolderLock(const std::string& directory)
{
    const std::string path =
        (directory.empty() ? std::string(".") : directory) + (directory.empty() || directory.back() != '/' ? "/" : "") +
        FileName;
    // O_CLOEXEC keeps the descriptor out of executed programs, which would otherwise prolong the
    // lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, LockFileMode);
    if (fd < 0) {
        m_reason = path + ": " + std::strerror(errno);
        return;
    }
    int result = 0;
    // A signal can interrupt the wait, so it starts again.
    while ((result = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        m_reason = path + ": " + std::strerror(errno);
        ::close(fd);
        return;
    }
    m_fd = fd;
}

FolderLock::~FolderLock()
{
    // Closing releases the lock; the file itself stays.
    if (m_fd >= 0)
        ::close(m_fd);
}
