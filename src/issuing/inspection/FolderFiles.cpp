/*
 * Lists one folder level without descending into subfolders, gathering paths in a local vector
 * that replaces the caller's list only at the end. Failing to open the folder is the one fault;
 * later trouble becomes a note, and the files found so far are still returned.
 */
#include "issuing/inspection/FolderFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "files/FileLimits.h"
#include "issuing/display/DisplayText.h"

Fault FolderFiles(const std::string& directory, std::vector<std::string>& notes, std::vector<std::string>& files)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(directory, error);
    if (error)
        return Fault("cannot read the folder " + EscapeText(directory) + ": " + error.message());
    std::vector<std::string> found;
    std::size_t count = 0;
    // A failed increment turns the iterator into the end iterator, so the loop stops and the error
    // is looked at after it.
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        // Entries of every kind count, subfolders included: with a limit of 3, the fourth entry
        // ends the loop unexamined.
        if (++count > FileLimit::FolderEntries) {
            notes.push_back("stopped reading the folder " + EscapeText(directory) + " after its first " +
                            std::to_string(FileLimit::FolderEntries) + " entries");
            break;
        }
        const fs::directory_entry& entry = *entries;
        std::error_code kindError;
        const bool regular = entry.is_regular_file(kindError);
        if (kindError)
            notes.push_back("skipped " + EscapeText(entry.path().string()) + ": " + kindError.message());
        else if (regular)
            found.push_back(entry.path().lexically_normal().string()); // "DV.cvcert", not "./DV.cvcert"
    }
    if (error)
        notes.push_back("stopped reading the folder " + EscapeText(directory) + ": " + error.message());
    std::sort(found.begin(), found.end());
    files = std::move(found);
    return {};
}
