#include "bytes/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bytes/FileWriter.h"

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

// The whole regular file at path, read with system calls straight into out's kind of buffer.
// A pipe is opened without waiting for a writer, and refused as no regular file.
template <typename Buffer>
bool ReadInto(const std::string& path, Buffer& out, std::string& reason)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    Buffer content;
    bool read = false;
    if (regular) {
        MakeBuffer(content, static_cast<std::size_t>(status.st_size));
        read = ReadAll(fd, content.data(), content.size());
    }
    ::close(fd);
    if (!read) {
        reason = path + (regular ? ": the file could not be read" : ": not a regular file");
        return false;
    }
    out = std::move(content);
    return true;
}

} // namespace

bool ReadWholeFile(const std::string& path, ByteString& out)
{
    std::string ignored;
    return ReadInto(path, out, ignored);
}

bool ReadWholeFile(const std::string& path, ByteString& out, std::string& reason)
{
    return ReadInto(path, out, reason);
}

bool ReadWholeFile(const std::string& path, SecretBytes& out)
{
    std::string ignored;
    return ReadInto(path, out, ignored);
}

bool WriteWholeFile(const ByteString& data, const std::string& path)
{
    std::string ignored;
    return WriteWholeFile(data, path, ignored);
}

bool WriteWholeFile(const ByteString& data, const std::string& path, std::string& reason)
{
    // A view, not a copy: data must stay unchanged until Write returns.
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    const std::optional<FileWriter::Failure> failure = FileWriter().Write(path, bytes);
    if (failure)
        reason = failure->text;
    return !failure;
}
