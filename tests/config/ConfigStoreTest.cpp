#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "FileText.h"
#include "config/Config.h"
#include "config/FileConfig.h"
#include "config/RegistryConfig.h"

namespace {

// Held changes through the store interface, on each back end: the file store writes them
// with one save at the commit, the registry store writes each at once; both keep all.
TEST(ConfigStore, HeldChangesAreAllStoredByTheCommit)
{
    TemporaryDirectory dir;
    const RegistryEmulation::Roots roots{dir / "user/registry.sqlite", dir / "machine/registry.sqlite"};
    const struct {
        const char* name;
        std::function<std::unique_ptr<CConfigStore>()> open;
        bool heldUntilCommit;
    } cases[] = {
        {"file", [&] { return std::make_unique<CFileConfig>(dir / "store"); }, true},
        {"registry", [&] { return std::make_unique<CRegistryConfig>("Store", roots); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CConfig config(c.open());
        config.HoldChanges();
        EXPECT_TRUE(config.SetInt("S", "a", 1, false));
        EXPECT_TRUE(config.SetString("S", "b", "two", false));

        CConfig before(c.open());
        int number = 0;
        EXPECT_EQ(before.GetInt("S", "a", number), !c.heldUntilCommit);
        EXPECT_TRUE(config.CommitChanges());

        CConfig after(c.open());
        std::string text;
        EXPECT_TRUE(after.GetInt("S", "a", number));
        EXPECT_EQ(number, 1);
        EXPECT_TRUE(after.GetString("S", "b", text));
        EXPECT_EQ(text, "two");
    }
}

// A commit that cannot save reports it, and the held changes are gone from the store.
TEST(ConfigStore, FailedCommitDropsTheHeldChanges)
{
    TemporaryDirectory dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir / "store.conf"));
    CConfig config(std::make_unique<CFileConfig>(dir / "store"));
    config.HoldChanges();
    EXPECT_TRUE(config.SetInt("S", "a", 1, false));
    EXPECT_FALSE(config.CommitChanges());
    int number = 0;
    EXPECT_FALSE(config.GetInt("S", "a", number));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"store.conf"});
}

} // namespace
