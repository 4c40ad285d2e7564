#pragma once

#include <optional>
#include <string>
#include <string_view>

// Writes whole files so that a file holds its old or its new content at every moment:
// the bytes go to a new temporary file in the target's folder, created exclusively and
// never through a symbolic link, which is written fully, flushed to disk and renamed over
// the target; then the folder is flushed so that the rename lasts.
//
// A target that is a symbolic link is replaced as a link: the link becomes the new file,
// and the file it pointed to stays as it was. Only a writer made with Links::WriteAtTarget
// follows the links of the target and replaces the file they end at.
//
// An existing file the caller may not write is not replaced. A replaced file keeps its
// permissions; a new one gets those of any file the user creates (0666 less the umask).
// A private file is the owner's alone (0600) in both cases. A device or a pipe cannot be
// replaced; it is written directly.
class FileWriter {
public:
    enum class Access { Usual, OwnerOnly };
    enum class Links { Replace, WriteAtTarget };

    // Why a file was not written: the step that failed (creating the temporary file, or
    // writing and moving it into place), a text naming the file and the system's reason,
    // and that reason's errno value.
    struct Failure {
        enum class Step { Create, Write };
        Step step;
        std::string text;
        int error = 0;
    };

    explicit FileWriter(Access access = Access::Usual, Links links = Links::Replace);

    // Nothing when path holds bytes; otherwise the failure, with the old file as it was
    // and the temporary file removed.
    std::optional<Failure> Write(const std::string& path, std::string_view bytes) const;

private:
    Access m_access;
    Links m_links;
};
