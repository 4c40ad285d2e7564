#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "bytes/FolderLock.h"
#include "issuing/LockedPlatform.h"

namespace {

namespace fs = std::filesystem;

// A window's platform: every prompt waits for the operator, and while it waits the test
// plays another operation in the folder.
class WaitingPlatform : public Platform {
public:
    std::function<void()> meanwhile;

    std::optional<std::string> ChooseFile(const FileDialogRequest&) override
    {
        meanwhile();
        return "chosen";
    }
    void ShowError(const std::string&) override { meanwhile(); }
    bool AskYesNo(const std::string&, const std::string&) override
    {
        meanwhile();
        return true;
    }
    bool ConfirmOverwrite(const std::vector<std::string>&) override
    {
        meanwhile();
        return true;
    }
    std::optional<Pin> AskPin(const std::string&) override
    {
        meanwhile();
        return std::nullopt;
    }
    bool WaitsForAnswer(Prompt, const std::string&) const override { return true; }
};

class LockedPrompts : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kestrum-prompt-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        std::ofstream(m_dir / "halvern.conf") << "settings";
        std::ofstream(m_dir / "halvern.register") << "register";
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::vector<std::string> Guarded() const
    {
        return {(m_dir / "halvern.conf").string(), (m_dir / "halvern.register").string(),
                (m_dir / "halvern.journal").string()};
    }
    // Whether another operation could take the folder's lock now.
    bool FolderIsFree() const
    {
        return FolderLock(m_dir.string(), FolderLock::Mode::Write, {0, nullptr}, "halvern.register").Held();
    }

    fs::path m_dir;
};

// Each prompt lets the lock go while it waits and has it again afterwards. A change to the
// settings, the register or the journal meanwhile stops the operation at its prompt, or,
// after a message, at its next write.
TEST_F(LockedPrompts, APromptLetsTheLockGoAndAChangeMeanwhileStopsTheOperation)
{
    const struct {
        const char* name;
        std::function<void(LockedPlatform&)> prompt;
        bool stopsAtOnce;
    } prompts[] = {
        {"file dialog", [](LockedPlatform& p) { p.ChooseFile({}); }, true},
        {"question", [](LockedPlatform& p) { p.AskYesNo("Proceed?", "Caption"); }, true},
        {"overwrite", [](LockedPlatform& p) { p.ConfirmOverwrite({"file"}); }, true},
        {"PIN", [](LockedPlatform& p) { p.AskPin("token"); }, true},
        {"message", [](LockedPlatform& p) { p.ShowError("done"); }, false},
    };
    const char* const changes[] = {"", "halvern.conf", "halvern.register", "halvern.journal"};
    for (const auto& prompt : prompts) {
        for (const char* changed : changes) {
            const std::string row = std::string(prompt.name) + ", changed: " + changed;
            WaitingPlatform front;
            LockedPlatform locked(front);
            FolderLock lock(m_dir.string(), FolderLock::Mode::Write, {0, nullptr}, "halvern.register");
            ASSERT_TRUE(lock.Held());
            locked.SetLock(&lock, Guarded());
            bool free = false;
            front.meanwhile = [&] {
                free = FolderIsFree();
                if (*changed)
                    std::ofstream(m_dir / changed, std::ios::app) << " changed";
            };
            const bool change = *changed != '\0';
            if (change && prompt.stopsAtOnce)
                EXPECT_THROW(prompt.prompt(locked), std::runtime_error) << row;
            else
                EXPECT_NO_THROW(prompt.prompt(locked)) << row;
            EXPECT_TRUE(free) << row;
            EXPECT_TRUE(lock.Held()) << row;
            EXPECT_FALSE(FolderIsFree()) << row;
            EXPECT_EQ(locked.ChangeRefusal().has_value(), change) << row;
            if (change) {
                EXPECT_NE(locked.ChangeRefusal()->find("run the operation again"), std::string::npos) << row;
                // Every prompt after a change stops the operation.
                EXPECT_THROW(locked.AskYesNo("Again?", "Caption"), std::runtime_error) << row;
            }
            fs::remove(m_dir / "halvern.journal");
        }
    }
}

// A front end that answers from values given beforehand keeps the lock through its
// prompts, and between operations the sheet knows no lock to let go.
TEST_F(LockedPrompts, PromptsThatDoNotWaitKeepTheLock)
{
    struct AnsweringPlatform : WaitingPlatform {
        bool WaitsForAnswer(Prompt, const std::string&) const override { return false; }
    };
    AnsweringPlatform answering;
    WaitingPlatform waiting;
    for (WaitingPlatform* front : {static_cast<WaitingPlatform*>(&answering), &waiting}) {
        LockedPlatform locked(*front);
        FolderLock lock(m_dir.string(), FolderLock::Mode::Write, {0, nullptr}, "halvern.register");
        locked.SetLock(&lock, Guarded());
        if (front == &waiting)
            locked.SetLock(nullptr, {});
        bool free = true;
        front->meanwhile = [&] {
            free = FolderIsFree();
            std::ofstream(m_dir / "halvern.conf", std::ios::app) << " changed";
        };
        EXPECT_TRUE(locked.AskYesNo("Proceed?", "Caption"));
        EXPECT_FALSE(free);
        EXPECT_FALSE(locked.ChangeRefusal());
    }
}

} // namespace
