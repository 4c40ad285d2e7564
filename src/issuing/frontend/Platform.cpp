/*
 * Holds the answers a front end gets when it overrides only the required calls: string-table
 * messages end in ShowError, signing questions end in AskYesNo, no PIN is given and no prompt
 * counts as waiting.
 */
#include "issuing/frontend/Platform.h"

#include "issuing/display/StringTable.h"
#include "text/DisplayLanguage.h"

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

bool Platform::AskYesNoProposingNo(const std::string& text, const std::string& caption)
{
    return AskYesNo(text, caption);
}

bool Platform::ConfirmSigning(const std::string& summary, SigningInput input)
{
    // Outside input goes through AskYesNoProposingNo, so a front end that overrides only that call
    // changes the proposed answer here without touching ConfirmSigning.
    const std::string question = SigningQuestion(summary);
    return input == SigningInput::Own ? AskYesNo(question, SigningCaption())
                                      : AskYesNoProposingNo(question, SigningCaption());
}

std::string Platform::SigningQuestion(const std::string& summary)
{
    return summary + "\r\n\r\n" + Translate("Sign this certificate?");
}

std::string Platform::SigningCaption()
{
    return Translate("Sign certificate");
}
