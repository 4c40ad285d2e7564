/*
 * Splits and joins paths as plain text, without asking the file system, and wraps the POSIX calls
 * that write and flush. WriteAll leaves its error in errno, to be read before another call changes
 * it; SyncDirectory reports nothing.
 */
#include "files/FileCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

FileWriter::Failure SystemFailure(FileWriter::Failure::Step step, const std::string& path, int error)
{
    return {step, path + ": " + std::strerror(error), error};
}

std::string DirectoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // A slash at 0 is the root itself: "/a" gives "/", where substr would give an empty path.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string PathInFolder(const std::string& directory, const std::string& name)
{
    const std::string folder = directory.empty() ? std::string(".") : directory;
    return folder + (folder.back() == '/' ? "" : "/") + name;
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // A write of 0 bytes sets no errno, so EIO is set here; the caller would otherwise
            // report a stale error.
            if (written == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void SyncDirectory(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

std::string RandomEnding(std::random_device& random)
{
    char ending[16];
    // The dot, eight digits and the terminating null take 10 of the 16 bytes.
    std::snprintf(ending, sizeof ending, ".%08x", static_cast<unsigned>(random()));
    return ending;
}
