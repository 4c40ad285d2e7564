#pragma once

#include <optional>
#include <string>
#include <vector>

#include "codec/TerminalType.h"
#include "issuing/frontend/Platform.h"

// The platform the terminal page's operations see: the procedures name the terminal "IS",
// and in an AT or ST hierarchy this speaks of the hierarchy's type instead in the fixed
// texts it hands on (dialog titles, question captions and the string table's messages).
// Texts that name files or values (errors, questions) are handed on as they are.
class TerminalWording : public Platform {
public:
    // type: the hierarchy's terminal type, read at each prompt.
    TerminalWording(Platform& front, const TerminalType& type);

    // The text with each "IS" that stands as a word replaced by the type's short name.
    static std::string Reworded(const std::string& text, TerminalType type);

    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    void ShowError(const std::string& text) override;
    void ShowStringError(int stringId, const std::vector<std::string>& arguments) override;
    void ShowStringFailure(int stringId, const std::string& reason) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    bool AskYesNoProposingNo(const std::string& text, const std::string& caption) override;
    bool ConfirmSigning(const std::string& summary, SigningInput input) override;
    bool ConfirmOverwrite(const std::vector<std::string>& existingFiles) override;
    std::optional<Pin> AskPin(const std::string& token) override;
    bool WaitsForAnswer(Prompt prompt, const std::string& token) const override;

private:
    bool Inspection() const { return m_type == TerminalType::InspectionSystem; }

    Platform& m_front;
    const TerminalType& m_type;
};
