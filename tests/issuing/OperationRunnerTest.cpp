#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedPlatform.h"
#include "config/Register.h"
#include "config/Settings.h"
#include "files/FolderLock.h"
#include "issuing/pages/OperationRunner.h"
#include "issuing/register/RegisterRecords.h"
#include "support/TemporaryDirectory.h"

namespace {

using Result = OperationOutcome::Result;

// A runner that gives up at once when another holds the folder.
const OperationRunner NoWait({0, nullptr});

class OperationRunnerTest : public ::testing::Test {
protected:
    std::string Folder() const { return m_directory.Path(); }

    // The rows of imported files in the folder's register.
    std::size_t ImportCount() const { return Register::Load(m_directory / Register::FileName).Imports().size(); }

    // Writes an imported file's row into the sheet's register at once.
    static bool RecordImport(KestrumSheet& sheet)
    {
        return sheet.RecordNow([](Register& entries) {
            entries.AddImport(ImportedRow("certificate", "DETEST00001", "/nowhere/DETEST00001.cvcert", StampNow()));
        });
    }

    TemporaryDirectory m_directory;
    ScriptedPlatform m_platform;
};

// What the operation did is the outcome, on an open sheet as on one made for the run; an
// exception that escapes it ends only the run.
TEST_F(OperationRunnerTest, TheOutcomeSaysHowTheOperationEnded)
{
    const struct {
        const char* name;
        bool (*operation)();
        Result result;
        const char* reason;
    } rows[] = {
        {"completed", [] { return true; }, Result::Completed, ""},
        {"stopped", [] { return false; }, Result::NotCompleted, ""},
        {"threw", []() -> bool { throw std::runtime_error("the file is gone"); }, Result::Failed, "the file is gone"},
        {"out of memory", []() -> bool { throw std::bad_alloc(); }, Result::OutOfMemory, ""},
    };
    OperationOutcome opened;
    const std::unique_ptr<KestrumSheet> sheet = NoWait.Open(m_platform, Folder(), opened);
    ASSERT_EQ(opened.result, Result::Completed);
    for (const auto& row : rows) {
        const OperationOutcome onOpen = NoWait.Run(*sheet, row.operation);
        EXPECT_EQ(onOpen.result, row.result) << row.name;
        EXPECT_EQ(onOpen.reason, row.reason) << row.name;
        const OperationOutcome onNew = NoWait.RunOnNewSheet(m_platform, Folder(), KestrumSheet::Use::Operations,
                                                            [&](KestrumSheet&) { return row.operation(); });
        EXPECT_EQ(onNew.result, row.result) << row.name;
        EXPECT_EQ(onNew.reason, row.reason) << row.name;
        // The folder is free again after each run.
        EXPECT_TRUE(FolderLock(Folder(), FolderLock::Mode::Write, {0, nullptr}, Register::FileName).Held()) << row.name;
    }
}

// An open sheet runs every operation on the settings and the register as they are now, and
// the outcome names what it wrote.
TEST_F(OperationRunnerTest, AnOpenSheetRunsOnTheSettingsAndRegisterAsTheyAreNow)
{
    OperationOutcome opened;
    const std::unique_ptr<KestrumSheet> sheet = NoWait.Open(m_platform, Folder(), opened);
    const OperationOutcome other = NoWait.RunOnNewSheet(m_platform, Folder(), KestrumSheet::Use::Operations,
                                                        [](KestrumSheet& another) {
                                                            another.State.NextDV.MnemonicKey = "DVOTHER";
                                                            return another.SaveSettings() && RecordImport(another);
                                                        });
    ASSERT_EQ(other.result, Result::Completed);
    EXPECT_EQ(other.written, std::vector<std::string>({m_directory / "halvern.conf", m_directory / "halvern.register",
                                                       m_directory / "halvern.register"}));
    std::string mnemonic;
    std::size_t imports = 0;
    const OperationOutcome outcome = NoWait.Run(*sheet, [&] {
        mnemonic = sheet->State.NextDV.MnemonicKey;
        imports = sheet->GetRegister()->Imports().size();
        return RecordImport(*sheet);
    });
    EXPECT_EQ(outcome.result, Result::Completed);
    EXPECT_EQ(mnemonic, "DVOTHER");
    EXPECT_EQ(imports, 1u);
    EXPECT_EQ(outcome.written, std::vector<std::string>{m_directory / "halvern.register"});
    EXPECT_EQ(ImportCount(), 2u);
}

// A sheet whose settings could not be read runs nothing: while they still cannot be read
// the outcome says so, and once they can, the first run only reads them, so that the
// operator sees them before any operation runs on them.
TEST_F(OperationRunnerTest, ASheetOpenedWithoutItsSettingsReadsThemBeforeItRunsAnything)
{
    const std::string journal = m_directory / "halvern.journal";
    std::ofstream(journal) << "garbage";
    OperationOutcome opened;
    const std::unique_ptr<KestrumSheet> sheet = NoWait.Open(m_platform, Folder(), opened);
    EXPECT_EQ(opened.result, Result::NotRead);
    int runs = 0;
    const auto operation = [&] { return ++runs > 0; };
    EXPECT_EQ(NoWait.Run(*sheet, operation).result, Result::NotRead);
    std::filesystem::remove(journal);
    EXPECT_EQ(NoWait.Run(*sheet, operation).result, Result::ReadAgain);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(NoWait.Run(*sheet, operation).result, Result::Completed);
    EXPECT_EQ(runs, 1);
}

// While another operation holds the folder nothing runs, on any path, and the reason names
// the lock.
TEST_F(OperationRunnerTest, AHeldFolderRunsNothing)
{
    OperationOutcome opened;
    const std::unique_ptr<KestrumSheet> sheet = NoWait.Open(m_platform, Folder(), opened);
    const FolderLock held(Folder(), FolderLock::Mode::Write, {0, nullptr}, Register::FileName);
    ASSERT_TRUE(held.Held());
    bool ran = false;
    const std::vector<OperationOutcome> outcomes = {
        NoWait.Run(*sheet, [&] { return ran = true; }),
        NoWait.RunOnNewSheet(m_platform, Folder(), KestrumSheet::Use::Operations,
                             [&](KestrumSheet&) { return ran = true; }),
        NoWait.RunOnNewSheet(m_platform, Folder(), KestrumSheet::Use::Reading, [&](KestrumSheet&) { return ran = true; }),
        NoWait.Read(Folder(), [&] { ran = true; }),
    };
    for (const OperationOutcome& outcome : outcomes) {
        EXPECT_EQ(outcome.result, Result::NotLocked);
        EXPECT_NE(outcome.reason.find(m_directory / "halvern.lock"), std::string::npos) << outcome.reason;
    }
    EXPECT_FALSE(ran);
    OperationOutcome refused;
    NoWait.Open(m_platform, Folder(), refused);
    EXPECT_EQ(refused.result, Result::NotLocked);
}

// Opening a folder and reading it write nothing there: no settings, no register, no lock.
TEST_F(OperationRunnerTest, OpeningAndReadingWriteNothing)
{
    OperationOutcome opened;
    const std::unique_ptr<KestrumSheet> sheet = NoWait.Open(m_platform, Folder(), opened);
    EXPECT_EQ(opened.result, Result::Completed);
    const OperationOutcome read = NoWait.RunOnNewSheet(m_platform, Folder(), KestrumSheet::Use::Reading,
                                                       [](KestrumSheet& reading) { return reading.GetRegister() != nullptr; });
    EXPECT_EQ(read.result, Result::Completed);
    EXPECT_EQ(NoWait.Read(Folder(), [] {}).result, Result::Completed);
    EXPECT_TRUE(m_directory.Entries().empty());
}

// Two threads of one process, each with a sheet of its own, take turns on the folder: a
// reading that comes while an operation runs waits for it and reads what it wrote. The
// reading's wait is what lets the operation go on.
TEST_F(OperationRunnerTest, ThreadsTakeTurnsOnTheFolder)
{
    std::promise<void> inside;
    std::promise<void> go;
    bool goSent = false;
    const auto sendGo = [&] {
        if (!goSent)
            go.set_value();
        goSent = true;
    };
    ScriptedPlatform writerPlatform;
    std::thread writer([&] {
        NoWait.RunOnNewSheet(writerPlatform, Folder(), KestrumSheet::Use::Operations, [&](KestrumSheet& sheet) {
            inside.set_value();
            go.get_future().wait();
            return RecordImport(sheet);
        });
    });
    inside.get_future().wait();
    int notices = 0;
    std::size_t imports = 0;
    const OperationRunner waiting({60, [&](const std::string&) {
                                       ++notices;
                                       sendGo();
                                   }});
    const OperationOutcome outcome = waiting.Read(Folder(), [&] { imports = ImportCount(); });
    // A reading that did not wait must not leave the writer waiting.
    sendGo();
    writer.join();
    EXPECT_EQ(outcome.result, Result::Completed);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(imports, 1u);
}

} // namespace
