#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "errors/Fault.h"
#include "issuing/frontend/Platform.h"

class FolderLock;

// The platform the sheet's operations see: it hands every prompt to the front end's
// platform, and lets the folder's lock go while a prompt waits for a person, so that other
// operations are not held up by a question left open. When the lock is taken again the
// operation goes on only if the settings, the register and the journal are as they were.
// Otherwise the front end shows why once, the prompt counts as cancelled (no file, No, no
// PIN), every later prompt too, and nothing more is written.
class LockedPlatform : public Platform {
public:
    explicit LockedPlatform(Platform& front);

    // The lock of the running operation and the files it guards; nullptr between operations.
    void SetLock(FolderLock* lock, std::vector<std::string> guardedFiles);
    // Why nothing may be written: the folder changed while a prompt waited, or its lock
    // could not be taken again; nothing when neither. RefuseIfChanged throws it.
    Fault ChangeRefusal() const;
    void RefuseIfChanged() const;
    // How long every prompt so far kept the operation waiting, all together: an operation's
    // own duration is its time less this.
    std::chrono::steady_clock::duration PromptTime() const { return m_promptTime; }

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
    // Runs ask with the lock let go when the front end waits for a person there; whether
    // its answer stands (a message is always shown, an answer only in an unchanged folder).
    bool Released(Prompt prompt, const std::string& token, const std::function<void()>& ask);
    // Takes the lock again and compares the folder with before; a change is shown.
    void Retake(const std::string& before);
    std::string Fingerprint() const;

    Platform& m_front;
    FolderLock* m_lock = nullptr;
    std::vector<std::string> m_guarded;
    Fault m_refusal;
    std::chrono::steady_clock::duration m_promptTime{};
};
