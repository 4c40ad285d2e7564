/*
 * Stands between a procedure and the real platform and passes each prompt on, after replacing the
 * word "IS" in the fixed texts with the short name of the hierarchy's type. Messages from the
 * string table go on by number for an inspection system. For another type they are formatted here
 * first, because only finished text can be reworded, and then shown as plain errors.
 */
#include "issuing/pages/TerminalWording.h"

#include <cctype>

#include "issuing/display/StringTable.h"

namespace {

bool IsWordCharacter(char c)
{
    // The cast is needed because isalnum is undefined for negative values other than EOF, which
    // bytes above 127 become where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

} // namespace

// Keeps references to both arguments, so they must outlive this object.
TerminalWording::TerminalWording(Platform& front, const TerminalType& type) : m_front(front), m_type(type) {}

std::string TerminalWording::Reworded(const std::string& text, TerminalType type)
{
    const std::string word = "IS";
    const std::string name = InfoOf(type).shortName;
    std::string reworded;
    for (std::size_t i = 0; i < text.size();) {
        // Neither neighbour may be a letter, digit or underscore, and the ends of the text count
        // as free: in "IS_1, DIS, IS" only the last one is replaced.
        const bool standsAlone = text.compare(i, word.size(), word) == 0 && (i == 0 || !IsWordCharacter(text[i - 1])) &&
            (i + word.size() == text.size() || !IsWordCharacter(text[i + word.size()]));
        reworded += standsAlone ? name : text.substr(i, 1);
        i += standsAlone ? word.size() : 1;
    }
    return reworded;
}

std::optional<std::string> TerminalWording::ChooseFile(const FileDialogRequest& request)
{
    FileDialogRequest reworded = request;
    reworded.title = Reworded(request.title, m_type);
    return m_front.ChooseFile(reworded);
}

void TerminalWording::ShowError(const std::string& text)
{
    m_front.ShowError(text);
}

// The string table's messages keep their number in an IS hierarchy.
void TerminalWording::ShowStringError(int stringId, const std::vector<std::string>& arguments)
{
    if (Inspection())
        m_front.ShowStringError(stringId, arguments);
    else
        m_front.ShowError(Reworded(FormatString(stringId, arguments), m_type));
}

void TerminalWording::ShowStringFailure(int stringId, const std::string& reason)
{
    if (Inspection())
        m_front.ShowStringFailure(stringId, reason);
    else
        m_front.ShowError(Reworded(FormatString(stringId, {}), m_type) + "\n" + reason);
}

bool TerminalWording::AskYesNo(const std::string& text, const std::string& caption)
{
    return m_front.AskYesNo(text, Reworded(caption, m_type));
}

bool TerminalWording::AskYesNoProposingNo(const std::string& text, const std::string& caption)
{
    return m_front.AskYesNoProposingNo(text, Reworded(caption, m_type));
}

bool TerminalWording::ConfirmSigning(const std::string& summary, SigningInput input)
{
    return m_front.ConfirmSigning(summary, input);
}

bool TerminalWording::ConfirmOverwrite(const std::vector<std::string>& existingFiles)
{
    return m_front.ConfirmOverwrite(existingFiles);
}

std::optional<Pin> TerminalWording::AskPin(const std::string& token)
{
    return m_front.AskPin(token);
}

bool TerminalWording::WaitsForAnswer(Prompt prompt, const std::string& token) const
{
    return m_front.WaitsForAnswer(prompt, token);
}
