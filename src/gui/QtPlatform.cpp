/*
 * Puts the program's questions, errors and file choices to the operator as modal Qt dialogs over
 * m_parent and turns the answers into plain values. Errors, yes/no questions and overwrite
 * questions go through ShowBox, which blocks until it is answered; ChooseFile and AskPin run
 * dialogs of their own and return nullopt when cancelled. Message texts pass through
 * QtControls::ToQt, so that bytes that are not UTF-8 can be shown.
 */
#include "gui/QtPlatform.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

#include "gui/ArrowCursor.h"
#include "gui/QtControls.h"
#include "issuing/display/StringTable.h"

namespace {

QString Caption()
{
    return QString::fromStdString(LoadString(IDS_CAPTION));
}

// A modal message box that shows its text as it is.
QMessageBox::StandardButton ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton)
{
    const ArrowCursor arrow;
    QMessageBox box(icon, caption, text, buttons, parent);
    // Without this Qt guesses the format, and a text that looks like HTML would lose its tags.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// Windows patterns ("*.cvcert;*.der", "*.*") as Qt's space separated ones.
QString QtPatterns(const QString& patterns)
{
    QStringList parts = patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& part : parts) {
        part = part.trimmed();
        // Qt takes the dot literally, so "*.*" would hide files without an extension.
        if (part == QLatin1String("*.*"))
            part = QStringLiteral("*");
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

// The filter is a chain of descriptions and patterns separated by bars: "Certificates
// (*.der)|*.cvcert;*.der|All files|*.*" gives "Certificates (*.cvcert *.der)" and "All files (*)".
// A last part without a partner is ignored.
QStringList QtPlatform::NameFilters(const std::string& filter)
{
    // Drops patterns already named in the description, since the converted ones are appended in
    // brackets and they would appear twice.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        QString description = parts[i];
        description.remove(trailingPatterns);
        filters << description + QStringLiteral(" (") + QtPatterns(parts[i + 1]) + QLatin1Char(')');
    }
    return filters;
}

std::optional<std::string> QtPlatform::ChooseFile(const FileDialogRequest& request)
{
    const ArrowCursor arrow;
    QFileDialog dialog(m_parent, QString::fromStdString(request.title));
    if (request.title.empty())
        dialog.setWindowTitle(request.open ? QCoreApplication::translate("QtPlatform", "Open")
                                            : QCoreApplication::translate("QtPlatform", "Save As"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Opening a file never asks about overwriting; saving asks inside the dialog only when the
    // request wants it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, request.open || !request.overwritePrompt);
    if (!m_folder.isEmpty())
        dialog.setDirectory(m_folder);
    const QStringList filters = NameFilters(request.filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    if (!request.initialName.empty())
        dialog.selectFile(QtControls::ToQt(request.initialName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst().toStdString();
}

void QtPlatform::ShowError(const std::string& text)
{
    ShowBox(m_parent, QMessageBox::Critical, Caption(), QtControls::ToQt(text), QMessageBox::Ok, QMessageBox::Ok);
}

// Enter answers yes here; any result other than Yes counts as no.
bool QtPlatform::AskYesNo(const std::string& text, const std::string& caption)
{
    return ShowBox(m_parent, QMessageBox::Question, QString::fromStdString(caption), QtControls::ToQt(text),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtPlatform::AskYesNoProposingNo(const std::string& text, const std::string& caption)
{
    return ShowBox(m_parent, QMessageBox::Question, QString::fromStdString(caption), QtControls::ToQt(text),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// The names stand one to a line between two blank lines; a count other than one, zero included,
// takes the plural wording.
QString QtPlatform::OverwriteQuestion(const std::vector<std::string>& existingFiles)
{
    const bool one = existingFiles.size() == 1;
    QString text = one ? QCoreApplication::translate("QtPlatform", "This file exists already:")
                       : QCoreApplication::translate("QtPlatform", "These files exist already:");
    text += QStringLiteral("\n");
    for (const std::string& file : existingFiles)
        text += QStringLiteral("\n") + QtControls::ToQt(file);
    return text + QStringLiteral("\n\n") +
           (one ? QCoreApplication::translate("QtPlatform", "Do you want to overwrite it?")
                : QCoreApplication::translate("QtPlatform", "Do you want to overwrite them?"));
}

std::optional<Pin> QtPlatform::AskPin(const std::string& token)
{
    QInputDialog dialog(m_parent);
    dialog.setWindowTitle(Caption());
    dialog.setLabelText(QCoreApplication::translate("QtPlatform", "PIN of token %1:").arg(QtControls::ToQt(token)));
    dialog.setTextEchoMode(QLineEdit::Password);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QString entered = dialog.textValue();
    // QString copies share their data, and fill on a shared one would write to a fresh copy, so
    // the dialog's text is replaced first. The UTF-8 form is taken before entered is overwritten.
    dialog.setTextValue(QString());
    QByteArray bytes = entered.toUtf8();
    entered.fill(QChar(0));
    std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    bytes.fill(0);
    return Pin(text);
}

// No is the default, so Enter alone keeps the existing files.
bool QtPlatform::ConfirmOverwrite(const std::vector<std::string>& existingFiles)
{
    return ShowBox(m_parent, QMessageBox::Warning, Caption(), OverwriteQuestion(existingFiles),
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// Both arguments are ignored: the dialogs here are modal and hold the caller until they are
// answered.
bool QtPlatform::WaitsForAnswer(Prompt, const std::string&) const
{
    return true;
}
