#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "issuing/frontend/Platform.h"

// The platform of a service operation: nobody is asked. Its dialogs are answered with the
// files the service chose beforehand, the question to issue with the service's decision
// (taken before the operation runs), every other question and any overwrite with No, and
// messages are kept for the log.
class ServicePlatform : public Platform {
public:
    struct Answers {
        std::optional<std::string> request;  // the request open dialog
        std::optional<std::string> previous; // the previous certificate of an outer signature
        std::optional<std::string> output;   // the certificate save dialog
    };
    explicit ServicePlatform(Answers answers) : m_answers(std::move(answers)) {}

    // The files of the dialogs from now on.
    void Answer(Answers answers) { m_answers = std::move(answers); }
    // Called when the operation is told to issue, within its file transaction: what is
    // recorded then is written with its files, or dropped with them.
    void OnIssue(std::function<void()> issuing) { m_issuing = std::move(issuing); }

    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    void ShowError(const std::string& text) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    bool ConfirmOverwrite(const std::vector<std::string>& existingFiles) override;

    // The messages the operation showed, in order.
    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    Answers m_answers;
    std::function<void()> m_issuing;
    std::vector<std::string> m_messages;
};
