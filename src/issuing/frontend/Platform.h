#pragma once

#include <optional>
#include <string>
#include <vector>

#include "keys/Pin.h"

// A modal file dialog as the procedures ask for it.
struct FileDialogRequest {
    bool open = true;                 // open or save
    std::string title;                // empty: the front end's default title
    std::string defaultExtension;     // without the dot; empty: none
    std::string initialName;          // initial file name
    std::string filter;               // "description|pattern|...||"; empty: no filter
    bool overwritePrompt = false;     // ask before a save dialog returns an existing file
    bool previousCertificate = false; // opens the previous certificate of a request's holder
};

// What the page operations need of a front end: file dialogs, message boxes and PINs. The window,
// the command line and the tests implement it. Texts are UTF-8 and always plain text.
class Platform {
public:
    virtual ~Platform() = default;

    // The chosen full path; nothing when the dialog was cancelled. Never changes the
    // working directory.
    virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
    // A message box with the error icon.
    virtual void ShowError(const std::string& text) = 0;
    // A message box with the error icon from the string table, "%s" filled in order.
    virtual void ShowStringError(int stringId, const std::vector<std::string>& arguments = {});
    // The message stringId followed by the reason an operation failed (the file and the
    // system's reason, or what is wrong with a value).
    virtual void ShowStringFailure(int stringId, const std::string& reason);
    // A question with Yes and No and the question icon; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // The same for a question whose Yes cannot be taken back (a trust point replaced): No is
    // what Enter answers. The default asks as AskYesNo.
    virtual bool AskYesNoProposingNo(const std::string& text, const std::string& caption);
    // Where what is about to be signed came from: the operator's own fields, or a file
    // received from outside (a request).
    enum class SigningInput { Own, Outside };
    // Asked once before a certificate is signed, with summary (SigningSummary) naming what
    // it will hold; true signs. The default asks SigningQuestion(summary), proposing No for
    // outside input.
    virtual bool ConfirmSigning(const std::string& summary, SigningInput input);
    // Asked before an operation writes over existing files; true allows it.
    virtual bool ConfirmOverwrite(const std::vector<std::string>& existingFiles) = 0;
    // The user PIN of the token with that label, asked without showing it; nothing when
    // the operator gives none. Front ends that cannot ask give none.
    virtual std::optional<Pin> AskPin(const std::string& token);

    // The calls above that may put something before a person.
    enum class Prompt { File, Message, Question, Overwrite, Pin };
    // Whether the prompt waits for someone to answer (a dialog, the terminal, a pipe); token names
    // the token of a PIN. The folder's lock is let go while it waits. Front ends that answer
    // from values given beforehand do not wait: the default.
    virtual bool WaitsForAnswer(Prompt prompt, const std::string& token) const;

protected:
    // The question of ConfirmSigning: the summary followed by "Sign this certificate?".
    static std::string SigningQuestion(const std::string& summary);
    // The caption of that question.
    static std::string SigningCaption();
};
