#include "files/WholeFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileLimits.h"
#include "files/FileWriter.h"

namespace {

// Reads size bytes of fd into data, going on after short reads and interruptions; false
// when the file ends early or a read fails.
bool ReadAll(int fd, std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// A buffer of size bytes to read into.
void MakeBuffer(ByteString& buffer, std::size_t size)
{
    buffer.Resize(size);
}

void MakeBuffer(SecretBytes& buffer, std::size_t size)
{
    buffer = SecretBytes(size);
}

// Why a file of the status is larger than limit; nothing when it is not.
Fault SizeOverLimit(const struct stat& status, std::size_t limit)
{
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size <= limit)
        return {};
    return Fault(std::to_string(size) + " bytes, larger than the limit of " + SizeText(limit));
}

// Whether fd has nothing more to read: a file that gives more than its size said grew
// while it was read.
bool AtEnd(int fd)
{
    std::uint8_t extra = 0;
    ssize_t got = 0;
    do
        got = ::read(fd, &extra, 1);
    while (got < 0 && errno == EINTR);
    return got == 0;
}

// Why the open file fd cannot be read whole into a buffer of at most limit bytes; nothing
// when content holds it. Its size is checked before the buffer is made.
template <typename Buffer>
Fault ReadOpenFile(int fd, std::size_t limit, Buffer& content)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return Fault("not a regular file");
    if (Fault over = SizeOverLimit(status, limit))
        return over;
    MakeBuffer(content, static_cast<std::size_t>(status.st_size));
    if (!ReadAll(fd, content.data(), content.size()))
        return Fault("the file could not be read");
    if (!AtEnd(fd))
        return Fault("the file grew while it was read");
    return {};
}

// The whole regular file at path, read with system calls straight into out's kind of buffer.
// A pipe is opened without waiting for a writer, and refused as no regular file.
template <typename Buffer>
Fault ReadInto(const std::string& path, std::size_t limit, Buffer& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Fault(path + ": " + std::strerror(errno));
    Buffer content;
    const Fault failure = ReadOpenFile(fd, limit, content);
    ::close(fd);
    if (failure)
        return Fault(path + ": " + failure.Reason());
    out = std::move(content);
    return {};
}

} // namespace

bool ReadWholeFile(const std::string& path, std::size_t limit, ByteString& out)
{
    return !ReadInto(path, limit, out);
}

Fault ReadWholeFileFault(const std::string& path, std::size_t limit, ByteString& out)
{
    return ReadInto(path, limit, out);
}

bool ReadWholeFile(const std::string& path, std::size_t limit, SecretBytes& out)
{
    return !ReadInto(path, limit, out);
}

Fault OverLimit(const std::string& path, std::size_t limit)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    const Fault over = SizeOverLimit(status, limit);
    return over ? Fault(path + ": " + over.Reason()) : Fault();
}

bool WriteWholeFile(const ByteString& data, const std::string& path)
{
    return !WriteWholeFileFault(data, path);
}

Fault WriteWholeFileFault(const ByteString& data, const std::string& path)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    const std::optional<FileWriter::Failure> failure = FileWriter().Write(path, bytes);
    return failure ? Fault(failure->text) : Fault();
}
