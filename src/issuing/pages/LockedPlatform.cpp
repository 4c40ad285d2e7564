/*
 * Passes prompts on to the front end's platform and, when a person has to answer, lets the folder
 * lock go for that time. Released prints the guarded files, releases the lock, runs the prompt and
 * calls Retake, which compares the files with that print. A difference or a lost lock is kept in
 * m_refusal, which turns later answers into cancellations until SetLock starts afresh. Without a
 * lock, prompts simply pass through.
 */
#include "issuing/pages/LockedPlatform.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include <sys/stat.h>

#include "files/FileLimits.h"
#include "files/FolderLock.h"
#include "files/WholeFile.h"
#include "text/DisplayLanguage.h"
#include "keys/Sha256.h"

namespace {

// What a file holds, for telling whether it changed: its hash, or its kind when it is
// missing or no regular file (a pipe is never read).
std::string FileFingerprint(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return "missing";
    // The mode number holds permission bits besides the kind: a directory at 0755 gives "mode
    // 16877", at 0700 "mode 16832", and so counts as changed.
    if (!S_ISREG(status.st_mode))
        return "mode " + std::to_string(status.st_mode);
    ByteString bytes;
    if (!ReadWholeFile(path, FileLimit::Register, bytes))
        return "unreadable";
    return Sha256Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The folder as the operator knows it, "." included.
std::string FolderName(const std::string& directory)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(directory.empty() ? "." : directory, error);
    return error ? directory : absolute.lexically_normal().string();
}

} // namespace

LockedPlatform::LockedPlatform(Platform& front) : m_front(front) {}

void LockedPlatform::SetLock(FolderLock* lock, std::vector<std::string> guardedFiles)
{
    m_lock = lock;
    m_guarded = std::move(guardedFiles);
    // A refusal belongs to one operation and ends here, also when the lock is taken away with
    // nullptr. m_promptTime is left alone and goes on adding up.
    m_refusal = Fault();
}

Fault LockedPlatform::ChangeRefusal() const
{
    return m_refusal;
}

void LockedPlatform::RefuseIfChanged() const
{
    if (m_refusal)
        throw std::runtime_error(m_refusal.Reason());
}

std::string LockedPlatform::Fingerprint() const
{
    std::string print;
    for (const std::string& path : m_guarded)
        print += FileFingerprint(path) + "\n";
    return print;
}

namespace {

// Adds the time from its making to its end to a total.
class PromptTimer {
public:
    explicit PromptTimer(std::chrono::steady_clock::duration& total)
        : m_total(total), m_started(std::chrono::steady_clock::now())
    {
    }
    // Runs also when the prompt throws, so an aborted wait is counted too.
    ~PromptTimer() { m_total += std::chrono::steady_clock::now() - m_started; }
    PromptTimer(const PromptTimer&) = delete;
    PromptTimer& operator=(const PromptTimer&) = delete;

private:
    std::chrono::steady_clock::duration& m_total;
    std::chrono::steady_clock::time_point m_started;
};

} // namespace

bool LockedPlatform::Released(Prompt prompt, const std::string& token, const std::function<void()>& ask)
{
    const bool message = prompt == Prompt::Message;
    // After a refusal an answer would be discarded, so the question is not put; messages still get
    // through.
    if (m_refusal && !message)
        return false;
    if (!m_lock || !m_front.WaitsForAnswer(prompt, token)) {
        const PromptTimer timer(m_promptTime);
        ask();
        return true;
    }
    // Taken while the lock is still held: after Release another operation's write could already be
    // in the print and pass unnoticed.
    const std::string before = Fingerprint();
    m_lock->Release();
    try {
        // Ends with this block, before Retake, so waiting for the lock is not counted as prompt
        // time.
        const PromptTimer timer(m_promptTime);
        ask();
    } catch (...) {
        // The lock is asked for again before the exception travels on, as the callers began with
        // it held.
        Retake(before);
        throw;
    }
    Retake(before);
    return message || !m_refusal;
}

void LockedPlatform::Retake(const std::string& before)
{
    if (m_refusal) {
        m_lock->Retake();
        return;
    }
    // The files are compared only once the lock is held again; before that they could still
    // change.
    if (!m_lock->Retake())
        m_refusal = Fault(m_lock->Reason());
    else if (Fingerprint() != before)
        m_refusal = Fault(TranslateFilled(
            "Another operation changed the folder %1 while this one waited for an answer; nothing was written. Please run the operation again.",
            {FolderName(m_lock->Directory())}));
    // Goes straight to m_front: this class's own ShowError could release the lock once more.
    if (m_refusal)
        m_front.ShowError(m_refusal.Reason());
}

std::optional<std::string> LockedPlatform::ChooseFile(const FileDialogRequest& request)
{
    std::optional<std::string> chosen;
    if (!Released(Prompt::File, "", [&] { chosen = m_front.ChooseFile(request); }))
        return std::nullopt;
    return chosen;
}

void LockedPlatform::ShowError(const std::string& text)
{
    Released(Prompt::Message, "", [&] { m_front.ShowError(text); });
}

void LockedPlatform::ShowStringError(int stringId, const std::vector<std::string>& arguments)
{
    Released(Prompt::Message, "", [&] { m_front.ShowStringError(stringId, arguments); });
}

void LockedPlatform::ShowStringFailure(int stringId, const std::string& reason)
{
    Released(Prompt::Message, "", [&] { m_front.ShowStringFailure(stringId, reason); });
}

bool LockedPlatform::AskYesNo(const std::string& text, const std::string& caption)
{
    bool yes = false;
    // Released must stand left of &&: it runs the prompt that sets yes, and its false overrides a
    // Yes given in a changed folder.
    return Released(Prompt::Question, "", [&] { yes = m_front.AskYesNo(text, caption); }) && yes;
}

bool LockedPlatform::AskYesNoProposingNo(const std::string& text, const std::string& caption)
{
    bool yes = false;
    return Released(Prompt::Question, "", [&] { yes = m_front.AskYesNoProposingNo(text, caption); }) && yes;
}

bool LockedPlatform::ConfirmSigning(const std::string& summary, SigningInput input)
{
    bool yes = false;
    return Released(Prompt::Question, "", [&] { yes = m_front.ConfirmSigning(summary, input); }) && yes;
}

bool LockedPlatform::ConfirmOverwrite(const std::vector<std::string>& existingFiles)
{
    bool allowed = false;
    return Released(Prompt::Overwrite, "", [&] { allowed = m_front.ConfirmOverwrite(existingFiles); }) && allowed;
}

std::optional<Pin> LockedPlatform::AskPin(const std::string& token)
{
    std::optional<Pin> pin;
    if (!Released(Prompt::Pin, token, [&] { pin = m_front.AskPin(token); }))
        return std::nullopt;
    return pin;
}

bool LockedPlatform::WaitsForAnswer(Prompt prompt, const std::string& token) const
{
    return m_front.WaitsForAnswer(prompt, token);
}
