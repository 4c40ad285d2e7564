#include "files/FileWriter.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileCalls.h"

namespace {

using Failure = FileWriter::Failure;

constexpr int MaxLinkHops = 40;
constexpr int TemporaryNameAttempts = 16;
constexpr mode_t NewFileMode = 0666;
constexpr mode_t OwnerOnlyMode = 0600;

// The file the links starting at path end at (path itself when it is no link); false
// with errno ELOOP when they do not end.
bool FollowLinks(std::string& path)
{
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length < 0)
            return true;
        const std::string link(target, static_cast<std::size_t>(length));
        const std::string directory = DirectoryOf(path);
        path = !link.empty() && link.front() == '/' ? link : (directory == "/" ? "" : directory) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

// A new file beside path under a name no other entry has; -1 with errno when that fails.
int CreateTemporaryBeside(const std::string& path, mode_t mode, std::string& name)
{
    std::random_device random;
    for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
        name = path + RandomEnding(random);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes, sets the permissions, flushes and closes the temporary file; false with errno.
bool FillAndClose(int fd, std::string_view bytes, std::optional<mode_t> mode)
{
    if (WriteAll(fd, bytes) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0)
        return ::close(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
}

// A device or a pipe has no content to keep: the bytes go straight into it.
std::optional<Failure> WriteInPlace(const std::string& path, std::string_view bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return SystemFailure(Failure::Step::Create, path, errno);
    const bool written = WriteAll(fd, bytes);
    const int error = errno;
    if (::close(fd) != 0 || !written)
        return SystemFailure(Failure::Step::Write, path, written ? errno : error);
    return std::nullopt;
}

} // namespace

FileWriter::FileWriter(Access access, Links links) : m_access(access), m_links(links) {}

std::optional<Failure> FileWriter::Write(const std::string& path, std::string_view bytes) const
{
    if (path.empty())
        return SystemFailure(Failure::Step::Create, path, ENOENT);
    std::string target = path;
    if (m_links == Links::WriteAtTarget && !FollowLinks(target))
        return SystemFailure(Failure::Step::Create, path, errno);

    // The permissions the temporary file gets after its creation, if any.
    std::optional<mode_t> mode;
    if (m_access == Access::OwnerOnly)
        mode = OwnerOnlyMode;
    struct stat old {};
    const bool exists = ::lstat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode) && !S_ISLNK(old.st_mode))
        return WriteInPlace(target, bytes);
    if (exists && !S_ISLNK(old.st_mode)) {
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return SystemFailure(Failure::Step::Create, target, errno);
        if (!mode)
            mode = old.st_mode & 0777;
    }

    std::string temporary;
    const int fd = CreateTemporaryBeside(target, mode ? OwnerOnlyMode : NewFileMode, temporary);
    if (fd < 0)
        return SystemFailure(Failure::Step::Create, target, errno);
    if (!FillAndClose(fd, bytes, mode) || ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return SystemFailure(Failure::Step::Write, target, error);
    }
    SyncDirectory(DirectoryOf(target));
    return std::nullopt;
}
