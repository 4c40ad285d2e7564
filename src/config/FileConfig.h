#pragma once

#include <string>
#include <vector>

#include "files/FileLimits.h"
#include "config/ConfigLine.h"
#include "config/ConfigStore.h"

// The text file back end: the file name + ".conf" (the name may carry a directory), read
// whole at construction and rewritten whole after every successful change.
//
// The file has one scope: reads ignore the machine flag, and machine-wide writes and
// removals are refused, so that a machine-wide Set stores the value for the user. Texts
// are stored as given (callers escape them with CConfigLine::Escape); sections, keys and
// values that hold a line break are refused. Byte strings are not supported.
//
// A save replaces the file atomically through the file writer (files/FileWriter.h). When
// the file is a symbolic link, the file the link points to is replaced and the link stays.
// A change whose save fails is undone in memory and reported as false. A file that cannot
// be read as settings (see LoadFailure) reads as empty and is never replaced.
class CFileConfig : public CConfigStore {
public:
    explicit CFileConfig(const std::string& name);

    // The largest settings file read; a larger one is refused.
    static constexpr std::size_t MaxFileSize = FileLimit::Settings;

    bool Save();
    // The file's content as Save would write it.
    std::string Text() const;
    // Empty when the file was read or does not exist; otherwise it names the file and the
    // reason (unreadable, no regular file, too large). Such a file is never replaced:
    // every save fails.
    const std::string& LoadFailure() const { return m_loadFailure; }

    // Held changes stay in memory until CommitChanges writes them with one save, so that
    // they reach the file together or not at all; if that save fails, the lines return to
    // their state before HoldChanges and the result is false.
    void HoldChanges() override;
    bool CommitChanges() override;

    const std::string& FileName() const { return m_fileName; }

protected:
    bool ReadBytesList(const std::string& section, const std::string& key, ByteStringList& out, bool machine) override;
    bool ReadBytes(const std::string& section, const std::string& key, ByteString& out, bool machine) override;
    bool ReadStringList(const std::string& section, const std::string& key, StringList& out, bool machine) override;
    bool ReadString(const std::string& section, const std::string& key, std::string& out, bool machine) override;
    bool ReadIntList(const std::string& section, const std::string& key, IntList& out, bool machine) override;
    bool ReadInt(const std::string& section, const std::string& key, int& out, bool machine) override;
    bool ReadBool(const std::string& section, const std::string& key, bool& out, bool machine) override;
    bool WriteBytesList(const std::string& section, const std::string& key, const ByteStringList& value, bool machine) override;
    bool WriteBytes(const std::string& section, const std::string& key, const ByteString& value, bool machine) override;
    bool WriteStringList(const std::string& section, const std::string& key, const StringList& value, bool machine) override;
    bool WriteString(const std::string& section, const std::string& key, const std::string& value, bool machine) override;
    bool WriteIntList(const std::string& section, const std::string& key, const IntList& value, bool machine) override;
    bool WriteInt(const std::string& section, const std::string& key, int value, bool machine) override;
    bool WriteBool(const std::string& section, const std::string& key, bool value, bool machine) override;
    bool RemoveSection(const std::string& section, bool machine) override;
    bool RemoveKey(const std::string& section, const std::string& key, bool machine) override;
    bool EnumSections(StringList& out) override;
    bool EnumKeys(const std::string& section, StringList& out) override;

private:
    static constexpr std::size_t None = static_cast<std::size_t>(-1);

    void Load();
    // Saves a change, or only keeps it while changes are held.
    bool SaveChange();
    // Saves; on failure the lines become before and the result is false.
    bool SaveOrRestore(std::vector<CConfigLine> before);
    // Calls visit(index) for every key line of the section, in file order, until it returns
    // false. Key lines above the first header belong to the section with the empty name.
    template <typename Visit>
    void ForEachKeyLine(const std::string& section, Visit visit) const;
    std::vector<std::size_t> FindKeyLines(const std::string& section, const std::string& key) const;
    std::size_t FindKeyLine(const std::string& section, const std::string& key) const;
    std::size_t FindHeader(const std::string& section) const;
    // The first line of the section: its first header, or for the empty name the first line
    // of a file that does not begin with a header.
    std::size_t FindFirstLine(const std::string& section) const;

    std::string m_fileName;
    std::string m_loadFailure;
    std::vector<CConfigLine> m_lines;
    bool m_holding = false;
    std::vector<CConfigLine> m_beforeHold;
};
