#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/TemporaryDirectory.h"
#include "files/FolderLock.h"
#include "issuing/pages/LockedPlatform.h"

namespace {

namespace fs = std::filesystem;

// A window's platform: every prompt waits for the operator, and while the next one waits
// the test plays another operation in the folder (meanwhile, run once).
class WaitingPlatform : public Platform {
public:
    std::function<void()> meanwhile;
    std::vector<std::string> messages;
    int asked = 0;

    std::optional<std::string> ChooseFile(const FileDialogRequest&) override
    {
        Wait();
        return "chosen";
    }
    void ShowError(const std::string& text) override
    {
        messages.push_back(text);
        Wait();
    }
    bool AskYesNo(const std::string&, const std::string&) override
    {
        Wait();
        return true;
    }
    bool ConfirmOverwrite(const std::vector<std::string>&) override
    {
        Wait();
        return true;
    }
    std::optional<Pin> AskPin(const std::string&) override
    {
        Wait();
        std::string text = "4711";
        return Pin(text);
    }
    bool WaitsForAnswer(Prompt, const std::string&) const override { return true; }

private:
    void Wait()
    {
        ++asked;
        if (const std::function<void()> now = std::exchange(meanwhile, nullptr))
            now();
    }
};

class LockedPrompts : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::ofstream(m_dir / "halvern.conf") << "settings";
        std::ofstream(m_dir / "halvern.register") << "register";
    }

    std::vector<std::string> Guarded() const
    {
        return {m_dir / "halvern.conf", m_dir / "halvern.register", m_dir / "halvern.journal"};
    }
    // Whether another operation could take the folder's lock now.
    bool FolderIsFree() const
    {
        return FolderLock(m_dir.Path(), FolderLock::Mode::Write, {0, nullptr}, "halvern.register").Held();
    }

    TemporaryDirectory m_dir;
};

// Each prompt lets the lock go while it waits and has it again afterwards. A change to the
// settings, the register or the journal meanwhile is shown once and cancels the prompt (a
// message stays shown), and every later prompt.
TEST_F(LockedPrompts, APromptLetsTheLockGoAndAChangeMeanwhileCancelsIt)
{
    const struct {
        const char* name;
        // Whether the front end's answer came through.
        std::function<bool(LockedPlatform&)> prompt;
    } prompts[] = {
        {"file dialog", [](LockedPlatform& p) { return p.ChooseFile({}).has_value(); }},
        {"question", [](LockedPlatform& p) { return p.AskYesNo("Proceed?", "Caption"); }},
        {"overwrite", [](LockedPlatform& p) { return p.ConfirmOverwrite({"file"}); }},
        {"PIN", [](LockedPlatform& p) { return p.AskPin("token").has_value(); }},
        {"message", [](LockedPlatform& p) {
             p.ShowError("done");
             return false;
         }},
    };
    const char* const changes[] = {"", "halvern.conf", "halvern.register", "halvern.journal"};
    for (const auto& prompt : prompts) {
        const bool message = prompt.name == std::string("message");
        for (const char* changed : changes) {
            const std::string row = std::string(prompt.name) + ", changed: " + changed;
            const bool change = *changed != '\0';
            WaitingPlatform front;
            LockedPlatform locked(front);
            FolderLock lock(m_dir.Path(), FolderLock::Mode::Write, {0, nullptr}, "halvern.register");
            ASSERT_TRUE(lock.Held());
            locked.SetLock(&lock, Guarded());
            bool free = false;
            front.meanwhile = [&] {
                free = FolderIsFree();
                if (change)
                    std::ofstream(m_dir / changed, std::ios::app) << " changed";
            };
            EXPECT_EQ(prompt.prompt(locked), !message && !change) << row;
            EXPECT_TRUE(free) << row;
            EXPECT_TRUE(lock.Held()) << row;
            EXPECT_FALSE(FolderIsFree()) << row;
            EXPECT_EQ(static_cast<bool>(locked.ChangeRefusal()), change) << row;
            if (change) {
                ASSERT_FALSE(front.messages.empty()) << row;
                EXPECT_NE(front.messages.back().find("run the operation again"), std::string::npos) << row;
                EXPECT_EQ(front.messages.size(), message ? 2u : 1u) << row;
                EXPECT_THROW(locked.RefuseIfChanged(), std::runtime_error) << row;
                const int asked = front.asked;
                EXPECT_FALSE(locked.AskYesNo("Again?", "Caption")) << row;
                EXPECT_EQ(front.asked, asked) << row << ": a later question is not asked";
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
        FolderLock lock(m_dir.Path(), FolderLock::Mode::Write, {0, nullptr}, "halvern.register");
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

namespace {

// The time a prompt waits for its answer is counted as the prompts' time, whether the
// front end waits for a person or not, so that an operation's own time leaves it out.
TEST_F(LockedPrompts, ThePromptsTimeCoversEachAnswerAwaited)
{
    const auto pause = std::chrono::milliseconds(20);
    for (const bool locked : {false, true}) {
        WaitingPlatform front;
        LockedPlatform platform(front);
        FolderLock lock(m_dir.Path(), FolderLock::Mode::Write, {0, nullptr}, "halvern.register");
        if (locked)
            platform.SetLock(&lock, Guarded());
        EXPECT_EQ(platform.PromptTime().count(), 0) << locked;
        front.meanwhile = [pause] { std::this_thread::sleep_for(pause); };
        ASSERT_TRUE(platform.ChooseFile({}));
        front.meanwhile = [pause] { std::this_thread::sleep_for(pause); };
        ASSERT_TRUE(platform.AskYesNo("Proceed?", "Caption"));
        EXPECT_GE(platform.PromptTime(), 2 * pause) << locked;
        platform.SetLock(nullptr, {});
    }
}

} // namespace
