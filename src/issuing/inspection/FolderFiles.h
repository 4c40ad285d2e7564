#pragma once

#include <optional>
#include <string>
#include <vector>

// The regular files of a folder, sorted by path. Entries whose kind cannot be told (a
// symbolic link loop, a dangling link) are skipped with a note ("skipped PATH: reason")
// added to notes, and so is the rest of a folder that stops being readable, or every entry
// after the first FileLimit::FolderEntries. Nothing, with
// the reason in problem, when the folder cannot be read at all.
std::optional<std::vector<std::string>> FolderFiles(const std::string& directory, std::vector<std::string>& notes,
                                                    std::string& problem);
