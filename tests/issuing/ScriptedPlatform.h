#pragma once

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "issuing/frontend/Platform.h"
#include "issuing/display/StringTable.h"

// A front end with scripted answers: the tests queue what the operator picks in the file
// dialogs and answers to questions, and read back every request and message afterwards.
// A dialog or question without a queued answer fails the test and counts as cancelled.
class ScriptedPlatform : public Platform {
public:
    // One message box: the string table entry and its arguments (0 for a plain text) and
    // the text shown.
    struct Message {
        int stringId = 0;
        std::vector<std::string> arguments;
        std::string text;
    };
    struct Question {
        std::string text;
        std::string caption;
        bool proposesNo = false;
    };
    // A confirmation before signing: the summary and where its input came from.
    struct Signing {
        std::string summary;
        SigningInput input = SigningInput::Own;
    };

    // Queues the path chosen in the next file dialog; nothing means Cancel.
    void AnswerFile(std::optional<std::string> path) { m_fileAnswers.push_back(std::move(path)); }
    void AnswerYesNo(bool yes) { m_yesNoAnswers.push_back(yes); }
    void AnswerOverwrite(bool allow) { m_overwriteAnswers.push_back(allow); }

    const std::vector<FileDialogRequest>& FileRequests() const { return m_fileRequests; }
    const std::vector<Message>& Messages() const { return m_messages; }
    const std::vector<Question>& Questions() const { return m_questions; }
    const std::vector<Signing>& Signings() const { return m_signings; }
    const std::vector<std::vector<std::string>>& OverwriteQuestions() const { return m_overwriteQuestions; }
    // The string table entries shown, in order.
    std::vector<int> MessageIds() const
    {
        std::vector<int> ids;
        for (const Message& message : m_messages)
            ids.push_back(message.stringId);
        return ids;
    }
    // True when every queued answer was used.
    bool AllAnswersUsed() const
    {
        return m_fileAnswers.empty() && m_yesNoAnswers.empty() && m_overwriteAnswers.empty();
    }
    void ClearRecords()
    {
        m_fileRequests.clear();
        m_messages.clear();
        m_questions.clear();
        m_signings.clear();
        m_overwriteQuestions.clear();
    }

    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override
    {
        m_fileRequests.push_back(request);
        if (m_fileAnswers.empty()) {
            ADD_FAILURE() << "unexpected file dialog (initial name \"" << request.initialName << "\")";
            return std::nullopt;
        }
        std::optional<std::string> answer = m_fileAnswers.front();
        m_fileAnswers.pop_front();
        return answer;
    }

    void ShowError(const std::string& text) override { m_messages.push_back({0, {}, text}); }

    void ShowStringError(int stringId, const std::vector<std::string>& arguments) override
    {
        m_messages.push_back({stringId, arguments, FormatString(stringId, arguments)});
    }

    void ShowStringFailure(int stringId, const std::string& reason) override
    {
        m_messages.push_back({stringId, {}, FormatString(stringId, {}) + "\n" + reason});
    }

    bool AskYesNo(const std::string& text, const std::string& caption) override
    {
        m_questions.push_back({text, caption});
        return Next(m_yesNoAnswers, "question \"" + caption + "\"");
    }

    bool AskYesNoProposingNo(const std::string& text, const std::string& caption) override
    {
        m_questions.push_back({text, caption, true});
        return Next(m_yesNoAnswers, "question \"" + caption + "\"");
    }

    // Signing the operator's own input goes on as on the command line; a certificate for
    // outside input is a question proposing No, answered from the queue.
    bool ConfirmSigning(const std::string& summary, SigningInput input) override
    {
        m_signings.push_back({summary, input});
        return input == SigningInput::Own || AskYesNoProposingNo(SigningQuestion(summary), SigningCaption());
    }

    bool ConfirmOverwrite(const std::vector<std::string>& existingFiles) override
    {
        m_overwriteQuestions.push_back(existingFiles);
        return Next(m_overwriteAnswers, "overwrite question");
    }

private:
    static bool Next(std::deque<bool>& answers, const std::string& what)
    {
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected " << what;
            return false;
        }
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<std::optional<std::string>> m_fileAnswers;
    std::deque<bool> m_yesNoAnswers;
    std::deque<bool> m_overwriteAnswers;
    std::vector<FileDialogRequest> m_fileRequests;
    std::vector<Message> m_messages;
    std::vector<Question> m_questions;
    std::vector<Signing> m_signings;
    std::vector<std::vector<std::string>> m_overwriteQuestions;
};
