#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "cli/FolderSession.h"
#include "issuing/register/RegisterQuery.h"

class ConsolePlatform;
class KestrumSheet;

// The commands on the register of the settings folder: list, show, import and the audit
// check. Each holds the folder's lock and opens the sheet as the page commands do, so that
// an unreadable register is named; import finishes an interrupted operation first, the
// others only read and share the lock.
class RegisterCommand {
public:
    RegisterCommand(ConsolePlatform& platform, CommandFolder folder, std::ostream& out, std::ostream& errors);

    int List(const RegisterFilter& filter, bool json);
    // 1 when the register holds no certificate with that CHR.
    int Show(const std::string& chr, bool json);
    int Import(const std::string& directory);
    // 1, with the first bad entry named, when the audit chain does not hold.
    int VerifyAudit();

private:
    // Runs work on the opened sheet's register; 1 when the folder cannot be locked or the
    // settings or the register cannot be read.
    int WithRegister(KestrumSheet::Use use,
                     const std::function<int(KestrumSheet& sheet, const Register& entries)>& work);

    ConsolePlatform& m_platform;
    CommandFolder m_folder;
    std::ostream& m_out;
    std::ostream& m_errors;
};
