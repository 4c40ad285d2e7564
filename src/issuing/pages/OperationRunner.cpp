/*
 * Runs operations and readings on a folder under its lock and turns how they end into an
 * OperationOutcome. Run and RunOnNewSheet tell the sheet of the lock through SheetLock and hand
 * the work to Perform; Read needs no sheet and goes to Guarded directly. A lock that was not
 * obtained or settings that were not read end the run before the operation starts. The locks are
 * locals, so they last until the method returns.
 */
#include "issuing/pages/OperationRunner.h"

#include <exception>
#include <new>
#include <utility>

#include "config/Register.h"
#include "errors/FailureText.h"

namespace {

// The sheet's prompts let the lock go while they wait, for as long as it is held.
class SheetLock {
public:
    // The sheet is given a pointer to the lock, so a SheetLock has to be declared after its
    // FolderLock: locals go in reverse order, and the pointer is withdrawn before the lock ends.
    SheetLock(KestrumSheet& sheet, FolderLock& lock) : m_sheet(sheet) { m_sheet.SetLock(&lock); }
    ~SheetLock() { m_sheet.SetLock(nullptr); }
    SheetLock(const SheetLock&) = delete;
    SheetLock& operator=(const SheetLock&) = delete;

private:
    KestrumSheet& m_sheet;
};

OperationOutcome NotLocked(const FolderLock& lock)
{
    return {OperationOutcome::Result::NotLocked, lock.Reason(), {}};
}

// Runs work; an exception that escapes it becomes the outcome.
OperationOutcome Guarded(const std::function<bool()>& work)
{
    try {
        return {work() ? OperationOutcome::Result::Completed : OperationOutcome::Result::NotCompleted, "", {}};
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the next one, since std::bad_alloc is itself a
        // std::exception and would be reported as Failed.
        return {OperationOutcome::Result::OutOfMemory, "", {}};
    } catch (const std::exception& failure) {
        return {OperationOutcome::Result::Failed, FailureText(failure), {}};
    }
}

} // namespace

OperationRunner::OperationRunner(LockWait wait) : m_wait(std::move(wait)) {}

FolderLock OperationRunner::Lock(const std::string& directory, KestrumSheet::Use use) const
{
    const FolderLock::Mode mode = use == KestrumSheet::Use::Reading ? FolderLock::Mode::Read : FolderLock::Mode::Write;
    return FolderLock(directory, mode, m_wait, Register::FileName);
}

std::unique_ptr<KestrumSheet> OperationRunner::Open(Platform& platform, const std::string& directory,
                                                    OperationOutcome& outcome) const
{
    const FolderLock lock = Lock(directory, KestrumSheet::ReadingUse(directory));
    outcome = lock.Held() ? OperationOutcome{OperationOutcome::Result::Completed, "", {}} : NotLocked(lock);
    // The sheet runs operations later: it finishes an interrupted one whenever it reads.
    auto sheet = std::make_unique<KestrumSheet>(platform, directory);
    if (outcome.result == OperationOutcome::Result::Completed && !sheet->SettingsRead())
        outcome.result = OperationOutcome::Result::NotRead;
    return sheet;
}

OperationOutcome OperationRunner::Run(KestrumSheet& sheet, const std::function<bool()>& operation) const
{
    FolderLock lock = Lock(sheet.GetSettingsDirectory(), KestrumSheet::Use::Operations);
    if (!lock.Held())
        return NotLocked(lock);
    const SheetLock held(sheet, lock);
    // Asked before LoadSettings reads them anew; afterwards it could no longer tell whether the
    // pages had shown settings.
    const bool pagesShowSettings = sheet.SettingsRead();
    if (!sheet.LoadSettings())
        return {OperationOutcome::Result::NotRead, "", {}};
    if (!pagesShowSettings)
        return {OperationOutcome::Result::ReadAgain, "", {}};
    return Perform(sheet, operation);
}

OperationOutcome OperationRunner::RunOnNewSheet(Platform& platform, const std::string& directory,
                                                KestrumSheet::Use use,
                                                const std::function<bool(KestrumSheet&)>& operation) const
{
    // A reading may turn into another use here; the lock and the sheet both get the result, so
    // that they agree on it.
    const KestrumSheet::Use effective = use == KestrumSheet::Use::Reading ? KestrumSheet::ReadingUse(directory) : use;
    FolderLock lock = Lock(directory, effective);
    if (!lock.Held())
        return NotLocked(lock);
    KestrumSheet sheet(platform, directory, effective);
    if (!sheet.SettingsRead())
        return {OperationOutcome::Result::NotRead, "", {}};
    const SheetLock held(sheet, lock);
    return Perform(sheet, [&] { return operation(sheet); });
}

OperationOutcome OperationRunner::Read(const std::string& directory, const std::function<void()>& reading) const
{
    const FolderLock lock = Lock(directory, KestrumSheet::Use::Reading);
    if (!lock.Held())
        return NotLocked(lock);
    return Guarded([&] {
        reading();
        return true;
    });
}

OperationOutcome OperationRunner::Perform(KestrumSheet& sheet, const std::function<bool()>& operation)
{
    // Discards what earlier work on the sheet left in the list, so that the outcome names this
    // run's files alone.
    sheet.TakeWritten();
    OperationOutcome outcome = Guarded(operation);
    // Reached after a failure too, since Guarded turns a std::exception into an outcome.
    outcome.written = sheet.TakeWritten();
    return outcome;
}
