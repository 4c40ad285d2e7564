/*
 * Tests the settings store that keeps its values in an emulated registry, writing through the
 * store and checking the result with the layer's own key and value calls, or the other way round.
 * Stores and layers are made anew on each request and share their state through two database
 * files, one for the user and one for the machine. A section is a key below Software and the
 * store's name; a list is a subkey of the section whose values are named 0, 1 and so on.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "FileText.h"
#include "config/Config.h"
#include "config/RegistryConfig.h"

namespace {

using Root = RegistryEmulation::Root;

class RegistryConfigTest : public ::testing::Test {
protected:
    // The user's database comes first, the machine's second. Neither directory exists at the
    // start, which the test of reads that create nothing depends on.
    RegistryEmulation::Roots Roots() const { return {m_dir / "user/registry.sqlite", m_dir / "machine/registry.sqlite"}; }
    CRegistryConfig Store() const { return CRegistryConfig("Store", Roots()); }
    // Returns a temporary that is gone at the end of the statement. The helpers go on using a key
    // after that, so an open key must not depend on the layer object that opened it.
    RegistryEmulation Layer() const { return RegistryEmulation(Roots()); }

    // OpenKey, unlike CreateKey, makes nothing, so asking does not change the answer.
    bool KeyExists(Root root, const std::string& path) const
    {
        RegistryEmulation::Key key;
        return Layer().OpenKey(root, path, key);
    }

    // The names of the values of a key, in enumeration order.
    std::vector<std::string> ValueNames(Root root, const std::string& path) const
    {
        RegistryEmulation::Key key;
        RegistryEmulation::KeyInfo info;
        std::vector<std::string> names;
        // A missing key and a key without values both give an empty list; KeyExists tells them
        // apart.
        if (!Layer().OpenKey(root, path, key) || !RegistryEmulation::QueryInfoKey(key, info))
            return names;
        for (std::uint32_t i = 0; i < info.Values; ++i) {
            std::string name;
            std::uint32_t type = 0;
            ByteString data;
            if (RegistryEmulation::EnumValue(key, i, name, type, data))
                names.push_back(name);
        }
        return names;
    }

    // Stores a type and bytes of the test's choice, including forms the store would not write
    // itself. It may be called again for the same key, as CreateKey also opens one that exists.
    void SetRaw(Root root, const std::string& path, const std::string& name, std::uint32_t type,
                const ByteString& data) const
    {
        RegistryEmulation::Key key;
        ASSERT_TRUE(Layer().CreateKey(root, path, key));
        ASSERT_TRUE(RegistryEmulation::SetValue(key, name, type, data));
    }

    TemporaryDirectory m_dir;
};

TEST_F(RegistryConfigTest, EveryTypeReadsBackInItsFormat)
{
    CRegistryConfig store = Store();
    EXPECT_TRUE(store.SetBool("S", "b", true, false));
    EXPECT_TRUE(store.SetInt("S", "i", -2, false));
    // The values end up in an SQLite database, so quotes and SQL in a text must come back
    // unchanged.
    EXPECT_TRUE(store.SetString("S", "s", "text with \"quotes\" and '; DROP TABLE keys; --", false));
    EXPECT_TRUE(store.SetString("S", "empty", "", false));
    EXPECT_TRUE(store.SetBytes("S", "bytes", ByteString{0, 1, 0xFF}, false));
    EXPECT_TRUE(store.SetStringList("S", "texts", {"a", "", "c"}, false));
    EXPECT_TRUE(store.SetIntList("S", "ints", {3, -1}, false));
    // Empty elements count as elements: the list is read back with both entries.
    EXPECT_TRUE(store.SetBytesList("S", "blobs", {ByteString{}, ByteString{9}}, false));

    bool flag = false;
    int number = 0;
    std::string text;
    ByteString bytes;
    EXPECT_TRUE(store.GetBool("S", "b", flag) && flag);
    EXPECT_TRUE(store.GetInt("S", "i", number));
    EXPECT_EQ(number, -2);
    EXPECT_TRUE(store.GetString("S", "s", text));
    EXPECT_EQ(text, "text with \"quotes\" and '; DROP TABLE keys; --");
    EXPECT_TRUE(store.GetString("S", "empty", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(store.GetBytes("S", "bytes", bytes));
    EXPECT_EQ(bytes, (ByteString{0, 1, 0xFF}));
    // Filled beforehand to show that a successful read replaces the list and does not append to
    // it.
    StringList texts{"old"};
    EXPECT_TRUE(store.GetStringList("S", "texts", texts));
    EXPECT_EQ(texts, (StringList{"a", "", "c"}));
    IntList ints{7};
    EXPECT_TRUE(store.GetIntList("S", "ints", ints));
    EXPECT_EQ(ints, (IntList{3, -1}));
    ByteStringList blobs;
    EXPECT_TRUE(store.GetBytesList("S", "blobs", blobs));
    EXPECT_EQ(blobs, (ByteStringList{ByteString{}, ByteString{9}}));

    // The stored forms: REG_DWORD of four bytes, REG_SZ with its closing zero byte.
    RegistryEmulation::Key key;
    std::uint32_t type = 0;
    ByteString data;
    // The path is made of Software, the store's name and the section.
    ASSERT_TRUE(Layer().OpenKey(Root::CurrentUser, "Software\\Store\\S", key));
    ASSERT_TRUE(RegistryEmulation::QueryValue(key, "i", type, data));
    EXPECT_EQ(type, REG_DWORD);
    // -2 is 0xFFFFFFFE as 32 bits, stored with the lowest byte first.
    EXPECT_EQ(data, (ByteString{0xFE, 0xFF, 0xFF, 0xFF}));
    ASSERT_TRUE(RegistryEmulation::QueryValue(key, "empty", type, data));
    EXPECT_EQ(type, REG_SZ);
    // An empty text is still one byte long; the test below reads a text with no bytes at all.
    EXPECT_EQ(data, (ByteString{0}));
}

TEST_F(RegistryConfigTest, OtherTypesAndSizesCountAsNotFound)
{
    // Each value misses its format in one way: a text type other than REG_SZ, a number of two
    // bytes, and a digit stored as text, which is not converted. The last has the right type but
    // lacks the closing zero and is still accepted.
    SetRaw(Root::CurrentUser, "Software\\Store\\S", "expand", REG_EXPAND_SZ, ByteString{'x', 0});
    SetRaw(Root::CurrentUser, "Software\\Store\\S", "short", REG_DWORD, ByteString{1, 0});
    SetRaw(Root::CurrentUser, "Software\\Store\\S", "text", REG_SZ, ByteString{'1', 0});
    SetRaw(Root::CurrentUser, "Software\\Store\\S", "raw", REG_SZ, ByteString{});
    CRegistryConfig store = Store();
    // The variables start with recognizable values, as a failed read must leave its output alone.
    std::string text = "untouched";
    int number = 5;
    bool flag = false;
    ByteString bytes;
    EXPECT_FALSE(store.GetString("S", "expand", text));
    EXPECT_EQ(text, "untouched");
    EXPECT_FALSE(store.GetInt("S", "short", number));
    EXPECT_FALSE(store.GetInt("S", "text", number));
    EXPECT_FALSE(store.GetBool("S", "text", flag));
    EXPECT_FALSE(store.GetBytes("S", "text", bytes));
    EXPECT_EQ(number, 5);
    EXPECT_TRUE(store.GetString("S", "raw", text));
    EXPECT_EQ(text, "") << "empty data is the empty text";

    // A list keeps the elements of its type and skips the others.
    SetRaw(Root::CurrentUser, "Software\\Store\\S\\mixed", "0", REG_DWORD, ByteString{1, 0, 0, 0});
    SetRaw(Root::CurrentUser, "Software\\Store\\S\\mixed", "1", REG_SZ, ByteString{'x', 0});
    SetRaw(Root::CurrentUser, "Software\\Store\\S\\mixed", "2", REG_DWORD, ByteString{1, 0, 0, 0, 0});
    SetRaw(Root::CurrentUser, "Software\\Store\\S\\mixed", "3", REG_DWORD, ByteString{2, 0, 0, 0});
    // Elements 0 and 3 are kept. Element 1 is a text, and element 2 has five bytes where a number
    // needs four.
    IntList ints{9};
    EXPECT_TRUE(store.GetIntList("S", "mixed", ints));
    EXPECT_EQ(ints, (IntList{1, 2}));
    StringList texts{"kept"};
    EXPECT_TRUE(store.GetStringList("S", "mixed", texts));
    EXPECT_EQ(texts, StringList{"x"});
    // With no element of the wanted type, the list counts as not found and the old content stays.
    ByteStringList blobs{ByteString{7}};
    EXPECT_FALSE(store.GetBytesList("S", "mixed", blobs));
    EXPECT_EQ(blobs, ByteStringList{ByteString{7}});
}

TEST_F(RegistryConfigTest, ListWriteReplacesTheWholeList)
{
    CRegistryConfig store = Store();
    EXPECT_TRUE(store.SetStringList("S", "list", {"a", "b", "c"}, false));
    // Shorter than the first list on purpose: if the old value 2 were left behind, the next read
    // would return x, y, c.
    EXPECT_TRUE(store.SetStringList("S", "list", {"x", "y"}, false));
    EXPECT_EQ(ValueNames(Root::CurrentUser, "Software\\Store\\S\\list"), (std::vector<std::string>{"0", "1"}));
    StringList read;
    EXPECT_TRUE(store.GetStringList("S", "list", read));
    EXPECT_EQ(read, (StringList{"x", "y"}));

    EXPECT_TRUE(store.SetStringList("S", "list", {}, false));
    EXPECT_TRUE(KeyExists(Root::CurrentUser, "Software\\Store\\S\\list")) << "an empty list leaves an empty subkey";
    // A read cannot tell an empty list from a missing one: it reports not found and leaves the
    // earlier x and y in place.
    EXPECT_FALSE(store.GetStringList("S", "list", read));
    EXPECT_EQ(read, (StringList{"x", "y"}));
}

TEST_F(RegistryConfigTest, DeleteKeyRemovesAValueOrAList)
{
    CRegistryConfig store = Store();
    EXPECT_TRUE(store.SetInt("S", "single", 1, false));
    EXPECT_TRUE(store.SetIntList("S", "list", {1, 2}, false));
    EXPECT_TRUE(store.DeleteKey("S", "single", false));
    EXPECT_TRUE(store.DeleteKey("S", "list", false));
    EXPECT_FALSE(KeyExists(Root::CurrentUser, "Software\\Store\\S\\list"));
    int number = 0;
    EXPECT_FALSE(store.GetInt("S", "single", number));
    // The value is already gone, so a second delete reports false.
    EXPECT_FALSE(store.DeleteKey("S", "single", false));
}

TEST_F(RegistryConfigTest, ReadsCreateNothingWritesAndDeletesCreateEveryLevel)
{
    CRegistryConfig store = Store();
    std::string text;
    StringList list;
    EXPECT_FALSE(store.GetString("S", "k", text));
    EXPECT_FALSE(store.GetStringList("S", "k", list));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "user")) << "no database, no directory";
    EXPECT_FALSE(std::filesystem::exists(m_dir / "machine"));

    EXPECT_TRUE(store.SetString("Other", "k", "v", false));
    // A read in a section that does not exist adds no key, even now that the database is there.
    EXPECT_FALSE(store.GetString("S", "k", text));
    EXPECT_FALSE(KeyExists(Root::CurrentUser, "Software\\Store\\S"));

    // Reports false because there is nothing to delete, yet the section's key exists afterwards.
    EXPECT_FALSE(store.DeleteKey("New", "k", false));
    EXPECT_TRUE(KeyExists(Root::CurrentUser, "Software\\Store\\New"));
}

TEST_F(RegistryConfigTest, UserValueHidesTheMachineValue)
{
    CRegistryConfig store = Store();
    EXPECT_TRUE(store.SetString("S", "k", "user", false));
    // If the user's value stayed, it would go on hiding the new machine value from this user.
    EXPECT_TRUE(store.SetString("S", "k", "machine", true));
    std::string text;
    EXPECT_TRUE(store.GetString("S", "k", text));
    EXPECT_EQ(text, "machine") << "a machine-wide write removes the user's value";

    EXPECT_TRUE(store.SetString("S", "k", "user", false));
    EXPECT_TRUE(store.GetString("S", "k", text));
    EXPECT_EQ(text, "user");
    // Deletes the user's value alone, which brings the machine value back into view.
    EXPECT_TRUE(store.DeleteKey("S", "k", false));
    EXPECT_TRUE(store.GetString("S", "k", text));
    EXPECT_EQ(text, "machine");
}

// Tests run as root: a machine root whose directory cannot be created stands for one the
// user may not write.
TEST_F(RegistryConfigTest, MachineWriteWithoutRightsStoresTheUsersValue)
{
    // No directory can be made below a regular file, not even by root.
    WriteText(m_dir / "file", "not a directory");
    CRegistryConfig store("Store", {m_dir / "user/registry.sqlite", m_dir / "file/machine/registry.sqlite"});
    EXPECT_TRUE(store.SetInt("S", "k", 42, true));
    EXPECT_TRUE(store.SetIntList("S", "list", {1}, true));
    EXPECT_TRUE(KeyExists(Root::CurrentUser, "Software\\Store\\S\\list"));
    int number = 0;
    EXPECT_TRUE(store.GetInt("S", "k", number));
    EXPECT_EQ(number, 42);
    // Writes fall back to the user's part, but a machine-wide delete reports false although the
    // user has a value of that name.
    EXPECT_FALSE(store.DeleteKey("S", "k", true));
}

TEST_F(RegistryConfigTest, SectionsCannotBeListedOrRemoved)
{
    CRegistryConfig store = Store();
    EXPECT_TRUE(store.SetInt("S", "k", 1, false));
    // Both listings must fail without touching the names passed in.
    StringList names{"kept"};
    EXPECT_FALSE(store.GetSections(names));
    EXPECT_FALSE(store.GetKeys("S", names));
    EXPECT_EQ(names, StringList{"kept"});
    EXPECT_FALSE(store.DeleteSection("S", false));
    int number = 0;
    // The refused removal has left the value in the section.
    EXPECT_TRUE(store.GetInt("S", "k", number));
}

TEST_F(RegistryConfigTest, LayerKeepsCreationOrderAndIgnoresLetterCase)
{
    const std::string path = "Software\\Order";
    SetRaw(Root::CurrentUser, path, "b", REG_DWORD, ByteString{1, 0, 0, 0});
    SetRaw(Root::CurrentUser, path, "a", REG_DWORD, ByteString{2, 0, 0, 0});
    SetRaw(Root::CurrentUser, path, "c", REG_DWORD, ByteString{3, 0, 0, 0});
    // Names match without regard to case, so this overwrites b, with a new type as well. The value
    // keeps its first spelling and its place, giving b, a, c.
    SetRaw(Root::CurrentUser, path, "B", REG_SZ, ByteString{0});
    EXPECT_EQ(ValueNames(Root::CurrentUser, path), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_TRUE(KeyExists(Root::CurrentUser, "SOFTWARE\\order"));

    RegistryEmulation::Key readOnly;
    ASSERT_TRUE(Layer().OpenKey(Root::CurrentUser, path, readOnly));
    // A key from OpenKey can be read but not written; SetRaw uses CreateKey for that reason.
    EXPECT_FALSE(RegistryEmulation::SetValue(readOnly, "d", REG_DWORD, ByteString{4, 0, 0, 0}));
    RegistryEmulation::Key child;
    ASSERT_TRUE(Layer().CreateKey(Root::CurrentUser, path + "\\child", child));
    RegistryEmulation::CloseKey(child);
    EXPECT_FALSE(child.IsOpen());

    RegistryEmulation::Key software;
    ASSERT_TRUE(Layer().CreateKey(Root::CurrentUser, "Software", software));
    EXPECT_FALSE(RegistryEmulation::DeleteKey(software, "Order")) << "a key with subkeys stays";
    // The child has to go first; after that the same call for its parent succeeds.
    EXPECT_TRUE(RegistryEmulation::DeleteKey(software, "Order\\child"));
    EXPECT_TRUE(RegistryEmulation::DeleteKey(software, "Order"));
    EXPECT_FALSE(KeyExists(Root::CurrentUser, path));
    // An empty name would mean the open key itself, and that is refused.
    EXPECT_FALSE(RegistryEmulation::DeleteKey(software, ""));
}

TEST_F(RegistryConfigTest, HandleMakesTheRegistryStoreForOtherKinds)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied now, because the pointer from getenv may no longer be valid once setenv has changed
    // the variable.
    const std::string previous = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", (m_dir / "xdg").c_str(), 1);
    {
        // Kind 0 gives the registry store, with its databases placed by XDG_CONFIG_HOME. The block
        // ends the store's life before the variable is put back. The checks inside do not return
        // early, so the restore is reached even when one fails.
        CConfig config(0, "Store");
        EXPECT_TRUE(config.SetString("S", "k", "v", false));
        std::string text;
        EXPECT_TRUE(config.GetString("S", "k", text));
        EXPECT_EQ(text, "v");
    }
    // A variable that was not set is removed again, not left behind as an empty one.
    if (saved != nullptr)
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "xdg/kestrum/registry.sqlite"));

    // A store passed in keeps the roots it was made with, so the key appears in the fixture's own
    // database.
    CConfig injected(std::make_unique<CRegistryConfig>("Store", Roots()));
    EXPECT_TRUE(injected.SetInt("S", "k", 3, false));
    EXPECT_TRUE(KeyExists(Root::CurrentUser, "Software\\Store\\S"));
}

} // namespace
