#include "cli/FolderSession.h"

#include "cli/ConsolePlatform.h"
#include "config/Register.h"

namespace {

LockWait WaitOn(const CommandFolder& folder, std::ostream& errors)
{
    return {folder.lockWaitSeconds, [&errors](const std::string& notice) { errors << notice << std::endl; }};
}

KestrumSheet::Use UseOf(const CommandFolder& folder, KestrumSheet::Use asked)
{
    return asked == KestrumSheet::Use::Reading ? KestrumSheet::ReadingUse(folder.directory) : asked;
}

} // namespace

FolderSession::FolderSession(ConsolePlatform& platform, const CommandFolder& folder, KestrumSheet::Use asked,
                             std::ostream& errors)
    : m_use(UseOf(folder, asked)),
      m_lock(folder.directory, m_use == KestrumSheet::Use::Reading ? FolderLock::Mode::Read : FolderLock::Mode::Write,
             WaitOn(folder, errors), Register::FileName)
{
    if (!m_lock.Held()) {
        errors << "The settings folder could not be locked.\n" << m_lock.Reason() << '\n';
        return;
    }
    m_sheet.emplace(platform, folder.directory, m_use);
    if (platform.ErrorCount() > 0) {
        m_sheet.reset();
        return;
    }
    m_sheet->SetLock(&m_lock);
}
