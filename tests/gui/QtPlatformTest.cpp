/*
 * Drives QtPlatform with real Qt dialogs and checks both how they are set up and what it returns.
 * Each call blocks until its dialog closes, so a test queues its answers in a ModalAnswers first,
 * in the order the dialogs will open; the answers note the dialog's settings and then close it.
 * File dialogs go through the helper Choose, while message boxes are recorded as boxes that the
 * test compares afterwards.
 */
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <fstream>

#include <gtest/gtest.h>

#include "gui/ModalAnswers.h"
#include "gui/QtPlatform.h"
#include "gui/WaitCursor.h"
#include "issuing/display/StringTable.h"
#include "support/TemporaryDirectory.h"

namespace {

// A filter is a list of label and pattern pairs separated by "|" and closed by "||". The rows
// cover a pattern already in the label, which is not repeated, one missing from it, which is added
// in brackets, ";" turned into a space, and "*.*" turned into "*", since Qt would otherwise want a
// dot in the name.
TEST(QtPlatformTest, FiltersBecomeQtNameFilters)
{
    const struct {
        const char* filter;
        QStringList expected;
    } rows[] = {
        {"CV Cert (*.cvcert)|*.cvcert||", {"CV Cert (*.cvcert)"}},
        {"CV Cert (*.cvcert)|*.cvcert|all (*.*)|*.*||", {"CV Cert (*.cvcert)", "all (*)"}},
        {"pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||", {"pkcs8 (*.pkcs8)", "all (*)"}},
        {"Keys|*.pkcs8;*.der||", {"Keys (*.pkcs8 *.der)"}},
        {"", {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QtPlatform::NameFilters(row.filter), row.expected) << row.filter;
}

// The state of a file dialog as it opened, before the helper picks anything; chosen is thus the
// name it proposed. The helper fills it by position, so the order of the fields matters.
struct DialogSeen {
    QFileDialog::AcceptMode mode;
    QString title;
    QString suffix;
    QStringList filters;
    bool confirmOverwrite;
    QStringList chosen;
};

// Opens the file dialog of the request, notes how it is set up and picks the name (or
// cancels when it is empty).
std::optional<std::string> Choose(QtPlatform& platform, const FileDialogRequest& request, const QString& pick,
                                  DialogSeen& seen)
{
    ModalAnswers answers;
    // seen is captured by reference and is filled by the time ChooseFile returns. If the assertion
    // fails, the dialog stays open, and the next poll reports it as unexpected and rejects it.
    answers.Queue([&seen, pick](QWidget* widget) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        // Qt's option is a negative one, so it is inverted to say whether the dialog asks.
        seen = {dialog->acceptMode(), dialog->windowTitle(), dialog->defaultSuffix(), dialog->nameFilters(),
                !dialog->testOption(QFileDialog::DontConfirmOverwrite), dialog->selectedFiles()};
        if (pick.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(pick);
        // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so
        // the file dialog's own handling of suffix and existing files still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    return platform.ChooseFile(request);
}

TEST(QtPlatformTest, TheIssueSaveDialogTakesTheNameAsTypedWithoutAsking)
{
    TemporaryDirectory directory;
    // Kept to show that choosing a file in another folder leaves the process's working directory
    // alone.
    const QString before = QDir::currentPath();
    QtPlatform platform;
    FileDialogRequest request;
    request.open = false;
    request.initialName = "DECVCATEST1";
    DialogSeen seen;
    const auto chosen = Choose(platform, request, QString::fromStdString(directory / "DECVCATEST1"), seen);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, directory / "DECVCATEST1");
    EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
    // Without a default extension the name must come back exactly as typed.
    EXPECT_EQ(seen.suffix, "");
    EXPECT_FALSE(seen.confirmOverwrite);
    ASSERT_FALSE(seen.chosen.isEmpty());
    EXPECT_EQ(QFileInfo(seen.chosen.front()).fileName(), "DECVCATEST1");
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST(QtPlatformTest, TheRequestCertificateDialogAddsTheSuffixAndAsksBeforeOverwriting)
{
    TemporaryDirectory directory;
    QtPlatform platform;
    FileDialogRequest request;
    request.open = false;
    request.defaultExtension = "cvcert";
    request.initialName = "DEDVTEST1.cvcert";
    request.filter = "CV Cert (*.cvcert)|*.cvcert||";
    request.overwritePrompt = true;
    DialogSeen seen;
    // The name is picked without its extension and comes back as issued.cvcert. The folder is new,
    // so no overwrite question appears, and one would fail the test as unexpected.
    const auto chosen = Choose(platform, request, QString::fromStdString(directory / "issued"), seen);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, directory / "issued.cvcert");
    EXPECT_EQ(seen.suffix, "cvcert");
    EXPECT_EQ(seen.filters, QStringList({"CV Cert (*.cvcert)"}));
    EXPECT_TRUE(seen.confirmOverwrite);
}

TEST(QtPlatformTest, AnOpenDialogReturnsAnExistingFileOrNothingOnCancel)
{
    TemporaryDirectory directory;
    // The file has to exist, because an open dialog does not accept a missing one.
    std::ofstream(directory / "key.pkcs8") << "x";
    QtPlatform platform;
    FileDialogRequest request;
    request.title = "Open previous DV certificate";
    request.defaultExtension = "pkcs8";
    request.filter = "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||";
    DialogSeen seen;
    const auto chosen = Choose(platform, request, QString::fromStdString(directory / "key.pkcs8"), seen);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, directory / "key.pkcs8");
    EXPECT_EQ(seen.mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(seen.title, "Open previous DV certificate");
    EXPECT_EQ(seen.filters, QStringList({"pkcs8 (*.pkcs8)", "all (*)"}));

    // An empty pick makes the helper cancel, and the platform reports that as no value rather than
    // an empty name.
    EXPECT_FALSE(Choose(platform, request, QString(), seen).has_value());
}

TEST(QtPlatformTest, MessageBoxesShowTheirTextsAsPlainText)
{
    QtPlatform platform;
    ModalAnswers answers;
    // The four answers belong, in this order, to the four calls below.
    answers.Press(QMessageBox::Ok);
    answers.Press(QMessageBox::Ok);
    answers.Press(QMessageBox::Yes);
    answers.Press(QMessageBox::No);
    {
        // The block limits the wait cursor to the first box, the one whose cursor is checked.
        const WaitCursor wait;
        platform.ShowError("<b>DE</b>CVCA: no key");
    }
    platform.ShowStringError(IDS_NO_ISSUER_KEY);
    EXPECT_TRUE(platform.AskYesNo("Cert: <i>DEDV1</i>\r\nInner Sign::VALID", "Generate certificate"));
    EXPECT_FALSE(platform.AskYesNo("Cert: DEDV1", "Generate certificate"));

    const std::vector<ModalAnswers::Box>& boxes = answers.Boxes();
    ASSERT_EQ(boxes.size(), 4u);
    // As plain text the tags appear literally, so a name containing markup cannot change how the
    // question looks.
    for (const ModalAnswers::Box& box : boxes)
        EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].text, "<b>DE</b>CVCA: no key");
    EXPECT_EQ(boxes[0].title, "Kestrum");
    // A dialog inside an operation shows the normal cursor, not the wait cursor.
    EXPECT_EQ(boxes[0].cursor, Qt::ArrowCursor);
    EXPECT_EQ(boxes[1].text.toStdString(), LoadString(IDS_NO_ISSUER_KEY));
    EXPECT_EQ(boxes[2].icon, QMessageBox::Question);
    EXPECT_EQ(boxes[2].title, "Generate certificate");
    // The line break given as "\r\n" arrives in the box as "\n".
    EXPECT_EQ(boxes[2].text, "Cert: <i>DEDV1</i>\nInner Sign::VALID");
    EXPECT_EQ(boxes[2].buttons, QMessageBox::Yes | QMessageBox::No);
}

TEST(QtPlatformTest, QuestionsWhoseYesCannotBeTakenBackProposeNo)
{
    // Enter answers what the box proposes: No where Yes replaces a trust point or signs what
    // came from outside, Yes where the operator's own fields are signed.
    QtPlatform platform;
    ModalAnswers answers;
    // The first box gets the answer it does not propose, which shows that the result follows the
    // button pressed and not the default.
    answers.Press(QMessageBox::Yes);
    answers.Press(QMessageBox::No);
    answers.Press(QMessageBox::Yes);
    EXPECT_TRUE(platform.AskYesNoProposingNo("Make a new trust point in place of the current one?", "Replace the trust point"));
    EXPECT_FALSE(platform.ConfirmSigning("Holder: DEDV1", Platform::SigningInput::Outside));
    EXPECT_TRUE(platform.ConfirmSigning("Holder: DEDV2", Platform::SigningInput::Own));

    const std::vector<ModalAnswers::Box>& boxes = answers.Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(boxes[0].title, "Replace the trust point");
    EXPECT_EQ(boxes[1].defaultButton, QMessageBox::No);
    EXPECT_EQ(boxes[1].title, "Sign certificate");
    // The platform adds the blank line and the question itself; the caller passes only the
    // summary.
    EXPECT_EQ(boxes[1].text, "Holder: DEDV1\n\nSign this certificate?");
    EXPECT_EQ(boxes[2].defaultButton, QMessageBox::Yes);
    for (const ModalAnswers::Box& box : boxes) {
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

TEST(QtPlatformTest, OverwritingAsksWithTheNamesOfTheFiles)
{
    QtPlatform platform;
    ModalAnswers answers;
    answers.Press(QMessageBox::Yes);
    answers.Press(QMessageBox::No);
    // Several files lead to one question that names them all, so a single answer covers the whole
    // set.
    EXPECT_TRUE(platform.ConfirmOverwrite({"/tmp/a/DEDV1.pkcs8", "/tmp/a/DEDV1.cvcert"}));
    EXPECT_FALSE(platform.ConfirmOverwrite({"/tmp/a/DEDV1.pkcs8"}));

    ASSERT_EQ(answers.Boxes().size(), 2u);
    const ModalAnswers::Box& box = answers.Boxes().front();
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.defaultButton, QMessageBox::No);
    EXPECT_TRUE(box.text.contains("/tmp/a/DEDV1.pkcs8"));
    EXPECT_TRUE(box.text.contains("/tmp/a/DEDV1.cvcert"));
}

} // namespace

namespace {

// Every file dialog starts in the hierarchy's folder, whichever folder was chosen last.
TEST(QtPlatformTest, FileDialogsStartInTheHierarchysFolder)
{
    TemporaryDirectory hierarchy;
    TemporaryDirectory elsewhere;
    std::ofstream(elsewhere / "other.cvcert") << "x";
    QtPlatform platform;
    platform.SetFolder(QString::fromStdString(hierarchy.Path()));
    FileDialogRequest request;
    request.filter = "CV Cert (*.cvcert)|*.cvcert||";
    // The first round picks a file in the other folder, the second cancels. Only the second can
    // show that the earlier choice did not move the starting folder.
    for (const std::string& pick : {elsewhere / "other.cvcert", std::string()}) {
        QString folder;
        ModalAnswers answers;
        answers.Queue([&folder, pick](QWidget* widget) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            ASSERT_NE(dialog, nullptr);
            // Read before anything is selected, because selectFile with a full path moves the
            // dialog to that file's folder.
            folder = dialog->directory().absolutePath();
            if (pick.empty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QString::fromStdString(pick));
            static_cast<QDialog*>(dialog)->accept();
        });
        platform.ChooseFile(request);
        // Canonical paths are compared, since the temporary folder may be reached through a
        // symbolic link and then have two spellings.
        EXPECT_EQ(QFileInfo(folder).canonicalFilePath(),
                  QFileInfo(QString::fromStdString(hierarchy.Path())).canonicalFilePath());
    }
}

} // namespace
