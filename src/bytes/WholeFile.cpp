/*
 * Moves whole files between disk and a ByteString, reporting failure as false with a text in
 * reason; the shorter overloads drop that text. Writing goes through FileWriter, while reading
 * checks the file type first and then loads the content in one read.
 */
#include "bytes/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "bytes/FileWriter.h"

bool ReadWholeFile(const std::string& path, ByteString& out)
{
    std::string ignored;
    return ReadWholeFile(path, out, ignored);
}

bool ReadWholeFile(const std::string& path, ByteString& out, std::string& reason)
{
    std::error_code error;
    const bool regular = std::filesystem::is_regular_file(path, error);
    if (error) {
        reason = path + ": " + error.message();
        return false;
    }
    if (!regular) {
        reason = path + ": not a regular file";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = path + ": " + std::strerror(errno);
        return false;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    ByteString content;
    if (size >= 0)
        content.Resize(static_cast<std::size_t>(size));
    // tellg gives -1 on failure, which must not be taken for a size. An empty file skips the read
    // and yields empty content.
    if (size < 0 || (size > 0 && !file.read(reinterpret_cast<char*>(content.data()), size))) {
        reason = path + ": the file could not be read";
        return false;
    }
    // Assigned last, so out keeps its earlier content when a step above fails.
    out = std::move(content);
    return true;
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
