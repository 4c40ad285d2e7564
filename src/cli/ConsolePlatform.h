#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/PinReader.h"
#include "issuing/frontend/Platform.h"

// The files that answer a command's dialogs; a dialog without an answer is cancelled.
struct DialogAnswers {
    std::optional<std::string> input;    // open dialogs: the certificate, key or request file
    std::optional<std::string> previous; // the titled open dialog for the previous certificate
    std::optional<std::string> output;   // save dialogs
};

// Dialogs and message boxes on the console: messages go to the error stream as their
// text, questions are answered by --yes, on the terminal, or No without one, existing
// files are written over only with --force, and PINs come from the PIN sources.
class ConsolePlatform : public Platform {
public:
    ConsolePlatform(std::ostream& errors, std::istream& input, bool inputIsTerminal,
                    DialogAnswers answers, bool yes, bool force, PinSources pins = {});

    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    void ShowError(const std::string& text) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    // What the operator's own options make is printed and signed; a certificate for outside
    // input is a question as any other.
    bool ConfirmSigning(const std::string& summary, SigningInput input) override;
    bool ConfirmOverwrite(const std::vector<std::string>& existingFiles) override;
    // A PIN file or descriptor that cannot be read raises CTokenException naming it (PinReader).
    std::optional<Pin> AskPin(const std::string& token) override;
    // Only a question without --yes (and no signing of the operator's own input) and a PIN read on the terminal or from a pipe wait for
    // someone.
    bool WaitsForAnswer(Prompt prompt, const std::string& token) const override;

    // Messages shown so far: any one makes the command fail.
    int ErrorCount() const { return m_errorCount; }

private:
    void Write(const std::string& text);

    std::ostream& m_errors;
    std::istream& m_input;
    bool m_inputIsTerminal;
    DialogAnswers m_answers;
    bool m_yes;
    bool m_force;
    int m_errorCount = 0;
    PinReader m_pins;
};
