#include "online/FolderAccess.h"

#include <optional>
#include <stdexcept>

#include "config/Register.h"
#include "files/FolderLock.h"
#include "online/ServicePlatform.h"

FolderAccess::FolderAccess(std::string directory, int lockWaitSeconds)
    : m_directory(std::move(directory)), m_lockWaitSeconds(lockWaitSeconds)
{
}

void FolderAccess::Run(ServicePlatform& platform, const std::function<void(KestrumSheet&, Controls&)>& work)
{
    const std::lock_guard<std::mutex> turn(m_turn);
    FolderLock lock(m_directory, FolderLock::Mode::Write, {m_lockWaitSeconds, {}}, Register::FileName);
    if (!lock.Held())
        throw std::runtime_error("the folder could not be locked: " + lock.Reason());
    KestrumSheet sheet(platform, m_directory);
    if (!platform.Messages().empty())
        throw std::runtime_error("the settings could not be read: " + platform.Messages().front());
    sheet.SetLock(&lock);
    Controls controls;
    sheet.Open({controls[0], controls[1], controls[2], controls[3]});
    work(sheet, controls);
}
