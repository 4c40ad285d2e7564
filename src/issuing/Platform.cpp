/*
 * Builds error texts from the string table and hands them to ShowError, which the front end
 * implements.
 */
#include "issuing/Platform.h"

#include "issuing/StringTable.h"

void Platform::ShowStringError(int stringId, const std::vector<std::string>& arguments)
{
    ShowError(FormatString(stringId, arguments));
}

void Platform::ShowStringFailure(int stringId, const std::string& reason)
{
    ShowError(FormatString(stringId, {}) + "\n" + reason);
}
