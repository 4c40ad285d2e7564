/*
 * Stands in for dialogs and message boxes with answers fixed at construction, so an operation can
 * run without a window. Message texts go through Write, which filters them before they reach the
 * error stream. ShowError also raises a count that stays for the object's lifetime, so a refusal
 * shown in the middle of an operation can still be seen through ErrorCount afterwards.
 */
#include "cli/ConsolePlatform.h"

#include <cstdio>
#include <filesystem>
#include <utility>

ConsolePlatform::ConsolePlatform(std::ostream& errors, std::istream& input, bool inputIsTerminal,
                                 DialogAnswers answers, bool yes, bool force, PinSources pins)
    : m_errors(errors), m_input(input), m_inputIsTerminal(inputIsTerminal), m_answers(std::move(answers)),
      m_yes(yes), m_force(force), m_pins(std::move(pins), errors, input, inputIsTerminal)
{
}

std::optional<std::string> ConsolePlatform::ChooseFile(const FileDialogRequest& request)
{
    if (!request.open) {
        if (!m_answers.output)
            return std::nullopt;
        // With an error code, exists returns false instead of throwing when the path cannot be
        // examined, so such a path is still handed back as the answer.
        std::error_code error;
        if (request.overwritePrompt && !m_force && std::filesystem::exists(*m_answers.output, error)) {
            ShowError(*m_answers.output + " exists; give --force to write over it.");
            return std::nullopt;
        }
        return m_answers.output;
    }
    // This goes through Write, not ShowError, so ErrorCount stays unchanged; the dialog then
    // returns no file, which the caller sees as a cancel.
    if (request.previousCertificate && !m_answers.previous)
        Write("The request is authenticated with its holder's previous key: give the previous certificate (" +
              request.initialName + ") with --previous to check that signature; it is not issued unchecked.");
    return request.previousCertificate ? m_answers.previous : m_answers.input;
}

void ConsolePlatform::ShowError(const std::string& text)
{
    ++m_errorCount;
    Write(text);
}

bool ConsolePlatform::AskYesNo(const std::string& text, const std::string& caption)
{
    Write(caption + ": " + text);
    if (m_yes) {
        Write("Yes (--yes)");
        return true;
    }
    // Nothing is read from the input here, which m_pins shares.
    if (!m_inputIsTerminal) {
        Write("No (no terminal to ask; give --yes)");
        return false;
    }
    m_errors << "Yes or No? [y/N] " << std::flush;
    std::string answer;
    // At end of input the answer stays empty and counts as No, as does any spelling not listed
    // below.
    std::getline(m_input, answer);
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

bool ConsolePlatform::ConfirmSigning(const std::string& summary, SigningInput input)
{
    if (input == SigningInput::Outside)
        return AskYesNo(SigningQuestion(summary), SigningCaption());
    // Nothing is asked here: the summary says what is signed now.
    Write("Signing:\n" + summary);
    return true;
}

bool ConsolePlatform::ConfirmOverwrite(const std::vector<std::string>& existingFiles)
{
    if (m_force)
        return true;
    // All files go into one message, so three existing files raise ErrorCount by one.
    std::string text = "These files exist; give --force to write over them:";
    for (const auto& file : existingFiles)
        text += "\n  " + file;
    ShowError(text);
    return false;
}

std::optional<Pin> ConsolePlatform::AskPin(const std::string& token)
{
    return m_pins.Read(token);
}

bool ConsolePlatform::WaitsForAnswer(Prompt prompt, const std::string& token) const
{
    // Must match AskYesNo, which reads an answer only under these same two conditions.
    if (prompt == Prompt::Question)
        return !m_yes && m_inputIsTerminal;
    return prompt == Prompt::Pin && m_pins.MayWait(token);
}

void ConsolePlatform::Write(const std::string& text)
{
    // Message boxes break lines with CR LF. Texts taken from received files must not reach
    // the terminal as control sequences, so other control characters are shown escaped.
    std::string line;
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the test for
        // below 0x20; as unsigned they are kept unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r')
            continue;
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) {
            // Room for the backslash, the x, two hex digits and the terminator: byte 0x1B becomes
            // \x1B.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            line += escaped;
        } else {
            line += c;
        }
    }
    m_errors << line << '\n';
}
