#include "issuing/frontend/Platform.h"

#include "issuing/display/StringTable.h"

void Platform::ShowStringError(int stringId, const std::vector<std::string>& arguments)
{
    ShowError(FormatString(stringId, arguments));
}

std::optional<Pin> Platform::AskPin(const std::string&)
{
    return std::nullopt;
}

void Platform::ShowStringFailure(int stringId, const std::string& reason)
{
    ShowError(FormatString(stringId, {}) + "\n" + reason);
}

bool Platform::WaitsForAnswer(Prompt, const std::string&) const
{
    return false;
}
