#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "issuing/frontend/Platform.h"

// The window's file dialogs and message boxes. Every text is shown as plain text, so that
// names taken from received files are never interpreted as markup.
class QtPlatform : public Platform {
public:
    // The window the dialogs belong to; before it is set they have no parent.
    void SetParent(QWidget* parent) { m_parent = parent; }
    // The folder every file dialog starts in: the hierarchy's, whatever folder was used last.
    void SetFolder(const QString& folder) { m_folder = folder; }

    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override;
    void ShowError(const std::string& text) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    // The same box with No as its default button.
    bool AskYesNoProposingNo(const std::string& text, const std::string& caption) override;
    bool ConfirmOverwrite(const std::vector<std::string>& existingFiles) override;
    // A password dialog; the text is wiped from the dialog's buffers as far as Qt lets it.
    std::optional<Pin> AskPin(const std::string& token) override;
    // Every dialog and message box waits for the operator.
    bool WaitsForAnswer(Prompt prompt, const std::string& token) const override;

    // "description|pattern|description|pattern||" as Qt's name filters: one entry
    // "description (patterns)" each, "*.*" meaning every file.
    static QStringList NameFilters(const std::string& filter);
    static QString OverwriteQuestion(const std::vector<std::string>& existingFiles);

private:
    QPointer<QWidget> m_parent;
    QString m_folder;
};
