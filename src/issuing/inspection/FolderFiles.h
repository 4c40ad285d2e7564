#pragma once

#include <string>
#include <vector>

#include "errors/Fault.h"

// The regular files of a folder, sorted by path. Entries whose kind cannot be told (a
// symbolic link loop, a dangling link) are skipped with a note ("skipped PATH: reason")
// added to notes, and so is the rest of a folder that stops being readable, or every entry
// after the first FileLimit::FolderEntries. Into files; the fault when the folder cannot be
// read at all, with files as they were.
Fault FolderFiles(const std::string& directory, std::vector<std::string>& notes, std::vector<std::string>& files);
