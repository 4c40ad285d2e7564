#pragma once

#include <stdexcept>

#include "files/FileWriter.h"

// The files of an operation could not be written. Its text is headed by what failed, and
// for a full disk or a file size limit by why, above the file and the system's reason;
// every file is as it was before.
class WriteFailure : public std::runtime_error {
public:
    explicit WriteFailure(const FileWriter::Failure& failure);
};
