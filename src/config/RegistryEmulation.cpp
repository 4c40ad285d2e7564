#include "config/RegistryEmulation.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config/SqlStatement.h"

namespace {

constexpr int BusyTimeoutMs = 5000;

const char* const Schema =
    "CREATE TABLE IF NOT EXISTS keys ("
    " id INTEGER PRIMARY KEY,"
    " parent INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " UNIQUE (parent, name));"
    "CREATE TABLE IF NOT EXISTS key_values ("
    " key_id INTEGER NOT NULL,"
    " name TEXT NOT NULL COLLATE NOCASE,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL,"
    " UNIQUE (key_id, name));";

// The id of a root's own key: the parent of its top-level keys.
constexpr std::int64_t RootId = 0;

std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool FindChild(sqlite3* db, std::int64_t parent, const std::string& name, std::int64_t& id)
{
    SqlStatement find(db, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
    if (find.Bind(1, parent).Bind(2, name).Step() != SQLITE_ROW)
        return false;
    id = find.Int(0);
    return true;
}

bool FindPath(sqlite3* db, std::int64_t from, const std::vector<std::string>& parts, std::int64_t& id)
{
    id = from;
    for (const std::string& part : parts) {
        if (!FindChild(db, id, part, id))
            return false;
    }
    return true;
}

bool CreatePath(sqlite3* db, std::int64_t from, const std::vector<std::string>& parts, std::int64_t& id)
{
    id = from;
    for (const std::string& part : parts) {
        SqlStatement insert(db, "INSERT OR IGNORE INTO keys (parent, name) VALUES (?1, ?2)");
        if (!insert.Bind(1, id).Bind(2, part).Run() || !FindChild(db, id, part, id))
            return false;
    }
    return true;
}

// Creates the directories of path that are missing; true when the last one exists.
bool MakeDirectories(const std::string& path, mode_t mode)
{
    for (std::size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
        const std::string level = path.substr(0, slash);
        if (::mkdir(level.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string DirectoryOf(const std::string& file)
{
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

std::shared_ptr<sqlite3> OpenDatabase(const std::string& file, bool write)
{
    sqlite3* db = nullptr;
    const int flags = write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    const int result = sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    std::shared_ptr<sqlite3> database(db, sqlite3_close);
    if (result != SQLITE_OK || (write && sqlite3_db_readonly(db, "main") != 0))
        return nullptr;
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    if (write && sqlite3_exec(db, Schema, nullptr, nullptr, nullptr) != SQLITE_OK)
        return nullptr;
    return database;
}

} // namespace

RegistryEmulation::Roots RegistryEmulation::DefaultRoots()
{
    std::string configHome;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        configHome = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            const passwd* user = ::getpwuid(::getuid());
            home = user != nullptr ? user->pw_dir : "";
        }
        configHome = std::string(home) + "/.config";
    }
    return {configHome + "/kestrum/registry.sqlite", "/var/lib/kestrum/registry.sqlite"};
}

const std::string& RegistryEmulation::DatabaseOf(Root root) const
{
    return root == Root::CurrentUser ? m_roots.CurrentUser : m_roots.LocalMachine;
}

bool RegistryEmulation::OpenKey(Root root, const std::string& path, Key& out) const
{
    Key key;
    key.m_database = OpenDatabase(DatabaseOf(root), false);
    if (!key.m_database || !FindPath(key.m_database.get(), RootId, SplitPath(path), key.m_id))
        return false;
    out = std::move(key);
    return true;
}

bool RegistryEmulation::CreateKey(Root root, const std::string& path, Key& out) const
{
    const std::string& file = DatabaseOf(root);
    const mode_t mode = root == Root::CurrentUser ? 0700 : 0755;
    Key rootKey;
    rootKey.m_id = RootId;
    if (!MakeDirectories(DirectoryOf(file), mode) || !(rootKey.m_database = OpenDatabase(file, true)))
        return false;
    return CreateKey(rootKey, path, out);
}

bool RegistryEmulation::CreateKey(const Key& parent, const std::string& path, Key& out)
{
    Key key;
    key.m_database = parent.m_database;
    if (!key.IsOpen() || !CreatePath(key.m_database.get(), parent.m_id, SplitPath(path), key.m_id))
        return false;
    out = std::move(key);
    return true;
}

void RegistryEmulation::CloseKey(Key& key)
{
    key = Key();
}

bool RegistryEmulation::QueryValue(const Key& key, const std::string& name, std::uint32_t& type, ByteString& data)
{
    if (!key.IsOpen())
        return false;
    SqlStatement query(key.m_database.get(), "SELECT type, data FROM key_values WHERE key_id = ?1 AND name = ?2");
    if (query.Bind(1, key.m_id).Bind(2, name).Step() != SQLITE_ROW)
        return false;
    type = static_cast<std::uint32_t>(query.Int(0));
    data = query.Blob(1);
    return true;
}

bool RegistryEmulation::SetValue(const Key& key, const std::string& name, std::uint32_t type, const ByteString& data)
{
    if (!key.IsOpen())
        return false;
    SqlStatement set(key.m_database.get(),
                  "INSERT INTO key_values (key_id, name, type, data) VALUES (?1, ?2, ?3, ?4)"
                  " ON CONFLICT (key_id, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    return set.Bind(1, key.m_id).Bind(2, name).Bind(3, static_cast<std::int64_t>(type)).Bind(4, data).Run();
}

bool RegistryEmulation::DeleteValue(const Key& key, const std::string& name)
{
    if (!key.IsOpen())
        return false;
    SqlStatement remove(key.m_database.get(), "DELETE FROM key_values WHERE key_id = ?1 AND name = ?2");
    return remove.Bind(1, key.m_id).Bind(2, name).Run() && sqlite3_changes(key.m_database.get()) > 0;
}

bool RegistryEmulation::DeleteKey(const Key& parent, const std::string& path)
{
    const std::vector<std::string> parts = SplitPath(path);
    sqlite3* db = parent.m_database.get();
    std::int64_t id = 0;
    if (db == nullptr || parts.empty() || !FindPath(db, parent.m_id, parts, id))
        return false;
    SqlStatement children(db, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    if (children.Bind(1, id).Step() != SQLITE_DONE)
        return false;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    SqlStatement values(db, "DELETE FROM key_values WHERE key_id = ?1");
    SqlStatement key(db, "DELETE FROM keys WHERE id = ?1");
    if (values.Bind(1, id).Run() && key.Bind(1, id).Run() &&
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool RegistryEmulation::QueryInfoKey(const Key& key, KeyInfo& info)
{
    if (!key.IsOpen())
        return false;
    SqlStatement count(key.m_database.get(), "SELECT count(*) FROM key_values WHERE key_id = ?1");
    if (count.Bind(1, key.m_id).Step() != SQLITE_ROW)
        return false;
    info.Values = static_cast<std::uint32_t>(count.Int(0));
    return true;
}

bool RegistryEmulation::EnumValue(const Key& key, std::uint32_t index, std::string& name, std::uint32_t& type,
                         ByteString& data)
{
    if (!key.IsOpen())
        return false;
    SqlStatement value(key.m_database.get(),
                    "SELECT name, type, data FROM key_values WHERE key_id = ?1 ORDER BY rowid LIMIT 1 OFFSET ?2");
    if (value.Bind(1, key.m_id).Bind(2, static_cast<std::int64_t>(index)).Step() != SQLITE_ROW)
        return false;
    name = value.Text(0);
    type = static_cast<std::uint32_t>(value.Int(1));
    data = value.Blob(2);
    return true;
}
