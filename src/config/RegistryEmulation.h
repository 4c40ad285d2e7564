#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "bytes/ByteString.h"

struct sqlite3;

// Value types, with the numbers the Windows registry gives them.
enum RegistryValueType : std::uint32_t {
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
};

// The Windows registry, emulated: a tree of keys holding typed, named values, with one tree (root)
// for the current user and one for the machine. Each root is an SQLite database file;
// the user's lies under the XDG configuration directory, the machine's in a system
// directory that only root can write. Key and value names compare without regard to the
// case of ASCII letters, as in the Windows registry; a backslash in a path separates key
// levels. Values enumerate in the order of their creation.
//
// A key opened with OpenKey can only be read; CreateKey opens for reading and writing.
// Reading never creates a database, a directory or a key.
class RegistryEmulation {
public:
    enum class Root { CurrentUser, LocalMachine };

    // The database files of the two roots.
    struct Roots {
        std::string CurrentUser;
        std::string LocalMachine;
    };

    // An open key; closed when default-constructed or after CloseKey.
    class Key {
    public:
        bool IsOpen() const { return m_database != nullptr; }

    private:
        friend class RegistryEmulation;
        std::shared_ptr<sqlite3> m_database;
        std::int64_t m_id = 0;
    };

    struct KeyInfo {
        std::uint32_t Values = 0;
    };

    // $XDG_CONFIG_HOME (or ~/.config)/kestrum/registry.sqlite for the user,
    // /var/lib/kestrum/registry.sqlite for the machine.
    static Roots DefaultRoots();

    explicit RegistryEmulation(Roots roots) : m_roots(std::move(roots)) {}

    // Opens the key at path under the root for reading.
    bool OpenKey(Root root, const std::string& path, Key& out) const;
    // Opens the key at path under the root or the parent for writing, creating every
    // missing level (and the root's database and its directory).
    bool CreateKey(Root root, const std::string& path, Key& out) const;
    static bool CreateKey(const Key& parent, const std::string& path, Key& out);
    static void CloseKey(Key& key);

    static bool QueryValue(const Key& key, const std::string& name, std::uint32_t& type, ByteString& data);
    // Creates the value or replaces its type and data; a replaced value keeps its place.
    static bool SetValue(const Key& key, const std::string& name, std::uint32_t type, const ByteString& data);
    static bool DeleteValue(const Key& key, const std::string& name);
    // Deletes the key at path under parent with its values; a key with subkeys stays.
    static bool DeleteKey(const Key& parent, const std::string& path);
    static bool QueryInfoKey(const Key& key, KeyInfo& info);
    // The value at index in the order of creation.
    static bool EnumValue(const Key& key, std::uint32_t index, std::string& name, std::uint32_t& type,
                          ByteString& data);

private:
    const std::string& DatabaseOf(Root root) const;

    Roots m_roots;
};
