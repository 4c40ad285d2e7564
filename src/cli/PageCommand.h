#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/FolderSession.h"

class ConsolePlatform;
class ControlValues;
class KestrumSheet;

enum class PageIndex { Cvca = 0, Link = 1, Dv = 2, Is = 3 };
enum class PageOperation { Generate, Request, FromRequest, ImportCertificate, ImportKey };

// What the operator sets on the page's controls; anything unset keeps the page's proposal.
struct PageSettings {
    std::optional<std::string> algorithm;
    std::optional<std::string> keySize;
    std::optional<std::string> country;
    std::optional<std::string> mnemonic;
    std::optional<std::string> serial;
    std::optional<std::int64_t> effective;
    std::optional<std::int64_t> expiry;
    std::optional<bool> dg3;
    std::optional<bool> dg4;
    // The CVCA page's terminal type ("IS", "AT", "ST") and the rights of an AT or ST
    // hierarchy by their options, in the order given: granted or withheld.
    std::optional<std::string> terminalType;
    std::vector<std::pair<std::string, bool>> rights;
    // The terminal page of an AT or ST hierarchy: the certificate description's terms of
    // usage file, names and URLs, and the sector public key files, each by its control.
    std::vector<std::pair<int, std::string>> extensions;
    std::optional<bool> foreign;
    std::optional<bool> domainParametersAlways;
    std::optional<bool> requestFullForm;
    std::optional<std::string> keyToken;
    std::optional<std::string> pkcs11Module;
};

// One button of one page, run as an operator would: the sheet opens from the settings in
// the working directory, the page becomes active, the controls take the settings, the
// operation runs, and a completed operation leaves the page with OK so that the DV and IS
// pages keep their fields. A failed one closes like Cancel.
class PageCommand {
public:
    PageCommand(ConsolePlatform& platform, CommandFolder folder, std::ostream& errors);

    // 0 when the operation completed with no message and no failed check; 1 otherwise;
    // 2 when a setting names no item of its list.
    int Run(PageIndex page, PageOperation operation, const PageSettings& settings);

private:
    // The operation on the sheet read for it, under the folder's lock.
    int RunOnSheet(KestrumSheet& sheet, PageIndex page, PageOperation operation, const PageSettings& settings);
    bool Apply(KestrumSheet& sheet, PageIndex page, ControlValues& controls, const PageSettings& settings);
    bool Select(ControlValues& controls, int id, const std::string& text, const char* option);
    // The terminal type of the CVCA page's list, then the rights boxes of the page's type.
    bool ApplyTerminal(KestrumSheet& sheet, PageIndex page, ControlValues& controls, const PageSettings& settings);
    static bool Invoke(KestrumSheet& sheet, PageIndex page, PageOperation operation);
    // The prompts of failed checks, named after the option that sets the control.
    int ReportPrompts(const ControlValues& controls);

    ConsolePlatform& m_platform;
    CommandFolder m_folder;
    std::ostream& m_errors;
};
