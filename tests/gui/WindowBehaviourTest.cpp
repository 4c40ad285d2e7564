#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTableWidget>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/FolderLock.h"
#include "gui/DatePicker.h"
#include "gui/RegisterForm.h"
#include "gui/ModalAnswers.h"
#include "gui/SheetWindowFixture.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/pages/OperationRunner.h"
#include "issuing/rules/CurrentHolders.h"
#include "issuing/rules/IssueRules.h"
#include "support/FileContent.h"

namespace {

// QDialogButtonBox::button returns null for a button the box does not have, and the callers
// dereference the result at once, so ask just for buttons the sheet really shows.
QPushButton* DialogButton(const SheetWindow& window, QDialogButtonBox::StandardButton which)
{
    return window.Buttons()->button(which);
}

// Whether the widget, or a part of it (the line edit of a spin box), has the focus.
bool HasFocus(const QWidget* widget)
{
    // This is null while no widget of the application has the focus, so the test for null has to
    // come before the pointer is used.
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

// Used for failure messages. It gives the class of the widget that really has the focus, which for
// a composite control is the inner part and not the control itself.
std::string FocusName()
{
    const QWidget* focus = QApplication::focusWidget();
    return focus == nullptr ? "nothing" : focus->metaObject()->className();
}

// Enter in any field of any page leaves the window open; the sheet is not closed.
TEST_F(SheetWindowTest, EnterInAFieldNeverClosesTheWindow)
{
    // Eight sample fields spread over four pages. A field added to a page is covered once it gets
    // a row here.
    const struct {
        int tab;
        int id;
    } fields[] = {
        {CvcaTab, IDC_MNEMONIC}, {CvcaTab, IDC_ALGORITHM}, {CvcaTab, IDC_EFFECTIVE_DATE}, {CvcaTab, IDC_SERIAL},
        {LinkTab, IDC_MNEMONIC}, {DvTab, IDC_MNEMONIC},    {DvTab, IDC_EXPIRY_DATE},     {IsTab, IDC_KEY_TOKEN},
    };
    for (const auto& field : fields) {
        // A widget on a hidden page cannot take the focus, so the page is selected before
        // setFocus().
        ASSERT_TRUE(m_window->SelectPage(field.tab));
        QWidget* control = m_window->Form(field.tab).Control(field.id);
        control->setFocus();
        // Return is the main key and Enter the one on the keypad; Qt reports them as different
        // keys and a dialog reacts to both. The press goes to the focus widget, since a composite
        // control hands the focus to its inner editor.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(m_window->isVisible()) << "tab " << field.tab << " control " << field.id;
    }
    // Rejected is also the result of a dialog that has not finished, so this line shows that no
    // key press accepted the sheet; the visibility check above covers closing.
    EXPECT_EQ(m_window->result(), QDialog::Rejected);
    // A default button is clicked by Enter from another field, and an autoDefault button becomes
    // the default when it gets the focus. Both properties must be off on each button, or Enter
    // would press it.
    for (const auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel, QDialogButtonBox::Apply}) {
        EXPECT_FALSE(DialogButton(*m_window, which)->isDefault());
        EXPECT_FALSE(DialogButton(*m_window, which)->autoDefault());
    }
}

TEST_F(SheetWindowTest, EscapeWithoutEditsCloses)
{
    // No ModalAnswers is prepared here: without edits the window is expected to close without a
    // question.
    QTest::keyClick(Control<QLineEdit>(CvcaTab, IDC_MNEMONIC), Qt::Key_Escape);
    EXPECT_FALSE(m_window->isVisible());
}

// The answer to the question when the window is closed with edits, per page.
struct CloseWithEdits {
    int tab;
    QMessageBox::StandardButton answer;
    // True for Save and Discard. Cancel leaves the window open, which sends the test body through
    // its second round.
    bool closed;
    bool kept; // a new start shows the edited mnemonic
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CloseWithEdits; without it a failing row is printed as raw bytes.
void PrintTo(const CloseWithEdits& row, std::ostream* out)
{
    *out << "tab " << row.tab << ", answer " << row.answer;
}

// SheetWindowTest already supplies testing::Test, so just the parameter interface is added.
// TestWithParam would bring in a second testing::Test base.
class CloseWithEditsTest : public SheetWindowTest, public testing::WithParamInterface<CloseWithEdits> {};

// Edits the mnemonic, closes, answers the question and then looks at a new window. For the row
// {DvTab, Cancel, false, false}, close() asks and the window stays, Escape asks again and it
// stays, the field still reads EDITED, and the new window does not show that text.
TEST_P(CloseWithEditsTest, AsksToSaveDiscardOrStay)
{
    const CloseWithEdits& row = GetParam();
    ASSERT_TRUE(m_window->SelectPage(row.tab));
    Control<QLineEdit>(row.tab, IDC_MNEMONIC)->setText("EDITED");
    // The first round uses close(), the second Escape. The second is reached when the window
    // survived the first, so the Save and Discard rows test close() alone.
    for (const bool escape : {false, true}) {
        if (!m_window->isVisible())
            break;
        // Made anew in each round, so that Boxes() counts the questions of this round, and made
        // before closing, because the message box blocks inside the call that closes the window.
        ModalAnswers answers;
        answers.Press(row.answer);
        if (escape)
            QTest::keyClick(Control<QLineEdit>(row.tab, IDC_MNEMONIC), Qt::Key_Escape);
        else
            m_window->close();
        // Fatal on failure because the next lines read Boxes()[0]. Two boxes would mean that one
        // close asked twice.
        ASSERT_EQ(answers.Boxes().size(), 1u);
        EXPECT_EQ(answers.Boxes()[0].buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // The question has to name the page that holds the edits, by the label of its tab.
        EXPECT_TRUE(answers.Boxes()[0].text.contains(m_window->Tabs()->tabText(row.tab)));
        EXPECT_EQ(m_window->isVisible(), !row.closed);
    }
    if (!row.closed)
        EXPECT_EQ(Text(row.tab, IDC_MNEMONIC), "EDITED");

    // The old window is destroyed before Open(), so the text compared below comes from what was
    // stored and not from a widget that is still alive.
    m_window.reset();
    Open();
    ASSERT_TRUE(m_window->SelectPage(row.tab));
    // Compares two truth values: a row with kept false passes with whatever other mnemonic the new
    // window shows.
    EXPECT_EQ(Text(row.tab, IDC_MNEMONIC) == "EDITED", row.kept);
}

// Each of the four pages has a Save row; Discard and Cancel are spread over them, and the CVCA
// page has all three answers.
INSTANTIATE_TEST_SUITE_P(Pages, CloseWithEditsTest,
                         testing::Values(CloseWithEdits{CvcaTab, QMessageBox::Save, true, true},
                                         CloseWithEdits{CvcaTab, QMessageBox::Discard, true, false},
                                         CloseWithEdits{CvcaTab, QMessageBox::Cancel, false, false},
                                         CloseWithEdits{LinkTab, QMessageBox::Save, true, true},
                                         CloseWithEdits{LinkTab, QMessageBox::Discard, true, false},
                                         CloseWithEdits{DvTab, QMessageBox::Save, true, true},
                                         CloseWithEdits{DvTab, QMessageBox::Cancel, false, false},
                                         CloseWithEdits{IsTab, QMessageBox::Save, true, true},
                                         CloseWithEdits{IsTab, QMessageBox::Discard, true, false}));

// Apply is enabled exactly while the page has edits, and keeps them.
TEST_F(SheetWindowTest, ApplyKeepsTheEditsOfThePage)
{
    QPushButton* apply = DialogButton(*m_window, QDialogButtonBox::Apply);
    auto* mnemonic = Control<QLineEdit>(CvcaTab, IDC_MNEMONIC);
    EXPECT_FALSE(apply->isEnabled());
    mnemonic->setText("CVCANEXT");
    EXPECT_TRUE(apply->isEnabled());
    // Typing the starting value back disables Apply again, so an edit means a difference from the
    // starting value and not that the field was touched.
    mnemonic->setText("CVCATEST");
    EXPECT_FALSE(apply->isEnabled());
    Control<QCheckBox>(CvcaTab, IDC_ACCESS_DG4)->setChecked(false);
    mnemonic->setText("CVCANEXT");
    apply->click();
    EXPECT_FALSE(apply->isEnabled());
    const IssuingState saved = SavedState();
    EXPECT_TRUE(saved.CvcaDraft.Kept);
    EXPECT_EQ(saved.CvcaDraft.MnemonicKey, "CVCANEXT");
    EXPECT_FALSE(saved.CvcaDraft.AccessDG4);
    // The trust point itself is unchanged until the next one is issued.
    EXPECT_EQ(saved.CVCA.MnemonicKey, "CVCATEST");

    // Leaving a page keeps its edits too, and so does coming back.
    ASSERT_TRUE(m_window->SelectPage(LinkTab));
    // Apply follows the page that is shown. The link page has no edits yet, so the button is off
    // right after the change of page.
    EXPECT_FALSE(apply->isEnabled());
    Control<QLineEdit>(LinkTab, IDC_MNEMONIC)->setText("LINKNEXT");
    EXPECT_TRUE(apply->isEnabled());
    ASSERT_TRUE(m_window->SelectPage(SheetWindow::CertificatesTab));
    EXPECT_FALSE(apply->isEnabled());
    ASSERT_TRUE(m_window->SelectPage(CvcaTab));
    EXPECT_EQ(Text(CvcaTab, IDC_MNEMONIC), "CVCANEXT");
    // Apply was not clicked for this page; leaving it stored the draft.
    EXPECT_EQ(SavedState().LinkDraft.MnemonicKey, "LINKNEXT");

    // Issuing the trust point ends the drafts.
    m_platform.AnswerFile(m_directory / "DECVCANEXT1");
    // Issuing takes the values on the page, so CVCANEXT moves from the draft into the trust point
    // itself.
    Click(CvcaTab, IDC_GENERATE);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(SavedState().CVCA.MnemonicKey, "CVCANEXT");
    EXPECT_FALSE(SavedState().CvcaDraft.Kept);
    // The link draft ends too, although the click was on the CVCA page.
    EXPECT_FALSE(SavedState().LinkDraft.Kept);
}

// Leaving a page with edits saves them like Apply: from the settings as another program left
// them, so that its change stays.
TEST_F(SheetWindowTest, LeavingAPageWithEditsKeepsAnotherProgramsChange)
{
    IssuingState other = SavedState();
    other.NextDV.MnemonicKey = "DVOTHER";
    ASSERT_TRUE(SaveSettings(other, m_directory.Path()));
    Control<QLineEdit>(CvcaTab, IDC_MNEMONIC)->setText("CVCANEXT");
    ASSERT_TRUE(m_window->SelectPage(LinkTab));
    const IssuingState saved = SavedState();
    EXPECT_EQ(saved.CvcaDraft.MnemonicKey, "CVCANEXT");
    EXPECT_EQ(saved.NextDV.MnemonicKey, "DVOTHER");
}

// A window that started while the settings could not be read shows defaults, which are no
// choice of the operator's: once the settings can be read, the first operation shows them
// instead of running with the defaults, and nothing is written.
TEST_F(SheetWindowTest, PagesFilledWithoutTheSettingsAreFilledAgainBeforeAnOperationRuns)
{
    IssuingState saved = SavedState();
    saved.NextDV.MnemonicKey = "DVSAVED";
    ASSERT_TRUE(SaveSettings(saved, m_directory.Path()));
    const std::string journal = m_directory / "halvern.journal";
    std::ofstream(journal) << "garbage";
    Open();
    ASSERT_FALSE(m_platform.Messages().empty());
    ASSERT_TRUE(m_window->SelectPage(DvTab));
    EXPECT_EQ(Text(DvTab, IDC_MNEMONIC), "DVTEST");

    std::filesystem::remove(journal);
    Click(DvTab, IDC_GENERATE);
    EXPECT_TRUE(m_platform.FileRequests().empty());
    EXPECT_EQ(Text(DvTab, IDC_MNEMONIC), "DVSAVED");
    EXPECT_TRUE(m_window->Status()->text().contains("read again"));
    ASSERT_TRUE(m_window->SelectPage(IsTab));
    EXPECT_EQ(SavedState().NextDV.MnemonicKey, "DVSAVED");
}

TEST_F(SheetWindowTest, OkAppliesTheEditsOfTheCvcaPage)
{
    Control<QLineEdit>(CvcaTab, IDC_MNEMONIC)->setText("CVCAOK");
    // No answer is prepared: Ok keeps the edits without asking. They go into the draft, as with
    // Apply, and not into a trust point.
    DialogButton(*m_window, QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(SavedState().CvcaDraft.MnemonicKey, "CVCAOK");
}

// The file dialog each button opens says what is chosen.
TEST_F(SheetWindowTest, EveryButtonNamesWhatItsFileDialogChooses)
{
    const struct {
        int tab;
        int button;
        const char* title;
    } rows[] = {
        {CvcaTab, IDC_GENERATE, "Save the CVCA certificate and key as"},
        {CvcaTab, IDC_IMPORT_CVCA_CERT, "Open a CVCA certificate"},
        {CvcaTab, IDC_IMPORT_PRIVATE_KEY, "Open the CVCA private key"},
        {DvTab, IDC_DV_REQUEST, "Save the DV request and key as"},
        {DvTab, IDC_IMPORT_DV_CERT, "Open a DV certificate"},
        {DvTab, IDC_DV_IMPORT_KEY, "Open the DV private key"},
        {IsTab, IDC_IS_REQUEST, "Save the IS request and key as"},
        {IsTab, IDC_IMPORT_IS_CERT, "Open an IS certificate"},
        {IsTab, IDC_IS_IMPORT_KEY, "Open the IS private key"},
    };
    for (const auto& row : rows) {
        ASSERT_TRUE(m_window->SelectPage(row.tab));
        // An empty answer gives the action no file, so each click ends at its dialog and issues or
        // imports nothing. A missing file must not raise a message either, which is checked after
        // the loop.
        m_platform.AnswerFile(std::nullopt);
        Click(row.tab, row.button);
        ASSERT_FALSE(m_platform.FileRequests().empty());
        // The titles all differ, so a button that opened no dialog would leave the title of the
        // row before it here and fail.
        EXPECT_EQ(m_platform.FileRequests().back().title, row.title);
    }
    EXPECT_TRUE(m_platform.AllAnswersUsed());
    EXPECT_TRUE(m_platform.Messages().empty());
}

// Before a trust point or a DV exists the pages say so, and propose dates from the
// trust point's proposal instead of 1970 or 2000.
TEST_F(SheetWindowTest, AFreshStartSaysWhatDoesNotExistYet)
{
    const std::int64_t cvcaEffective = Control<DatePicker>(CvcaTab, IDC_EFFECTIVE_DATE)->Timestamp();
    ASSERT_TRUE(m_window->SelectPage(LinkTab));
    EXPECT_EQ(Text(LinkTab, IDC_CAR), NoTrustPointNote);
    EXPECT_EQ(Text(LinkTab, IDC_ISSUER_ALGORITHM), "");
    EXPECT_EQ(Text(LinkTab, IDC_ISSUER_EFFECTIVE), "");
    EXPECT_EQ(Control<QComboBox>(LinkTab, IDC_KEY_SIZE)->currentText(), "Brainpool P256R1");

    ASSERT_TRUE(m_window->SelectPage(DvTab));
    EXPECT_EQ(Text(DvTab, IDC_CAR), NoTrustPointNote);
    EXPECT_EQ(Text(DvTab, IDC_ISSUER_KEY_SIZE), "");
    EXPECT_EQ(Control<DatePicker>(DvTab, IDC_EFFECTIVE_DATE)->Timestamp(), cvcaEffective);
    EXPECT_EQ(Control<DatePicker>(DvTab, IDC_EXPIRY_DATE)->Timestamp(), cvcaEffective + NextDvValidity);

    ASSERT_TRUE(m_window->SelectPage(IsTab));
    EXPECT_EQ(Text(IsTab, IDC_CAR), NoDvNote);
    EXPECT_EQ(Text(IsTab, IDC_ISSUER_EFFECTIVE), "");
    EXPECT_EQ(Control<DatePicker>(IsTab, IDC_EFFECTIVE_DATE)->Timestamp(), cvcaEffective);
    EXPECT_EQ(Control<DatePicker>(IsTab, IDC_EXPIRY_DATE)->Timestamp(), cvcaEffective + IsValidity);
}

// A read-only date reads as the pickers do: the same format, four-digit years.
TEST_F(SheetWindowTest, ReadOnlyDatesReadAsThePickers)
{
    m_platform.AnswerFile(m_directory / "DECVCATEST1");
    Click(CvcaTab, IDC_GENERATE);
    const QString picked = Control<DatePicker>(CvcaTab, IDC_EXPIRY_DATE)->text();
    EXPECT_TRUE(picked.contains(QString::number(QDate::currentDate().addYears(1).year()))) << picked.toStdString();
    for (const int tab : {LinkTab, DvTab}) {
        ASSERT_TRUE(m_window->SelectPage(tab));
        EXPECT_EQ(Text(tab, IDC_ISSUER_EXPIRY), picked) << "tab " << tab;
        EXPECT_NE(Text(tab, IDC_CAR), NoTrustPointNote);
    }
    // The date rule messages write their dates as the pickers do.
    Control<DatePicker>(DvTab, IDC_EXPIRY_DATE)->setDate(QDate(2099, 1, 1));
    m_platform.AnswerFile(m_directory / "DEDVTEST1");
    Click(DvTab, IDC_GENERATE);
    ASSERT_EQ(m_platform.Messages().size(), 1u);
    EXPECT_EQ(m_platform.Messages()[0].stringId, IDS_DV_EXPIRY_AFTER_CVCA_EXPIRY);
    const std::string shown = Control<DatePicker>(DvTab, IDC_EXPIRY_DATE)->text().toStdString();
    EXPECT_EQ(shown, "2099-01-01");
    EXPECT_NE(m_platform.Messages()[0].text.find("(" + shown + ")"), std::string::npos) << m_platform.Messages()[0].text;
}

// Tab goes through each page in reading order, then to the sheet's buttons; a date is
// one stop and the read-only key path none.
struct TabOrder {
    int tab;
    // The expected stops in order. The list must not be empty, since the test reads its front()
    // and back().
    std::vector<int> ids;
};

void PrintTo(const TabOrder& row, std::ostream* out)
{
    *out << "tab " << row.tab;
}

class TabOrderTest : public SheetWindowTest, public testing::WithParamInterface<TabOrder> {};

// Walks forward with Tab and two steps back. The CVCA row has 14 ids: 13 presses reach
// IDC_GENERATE, two more reach Ok and Cancel, and two Backtabs return to IDC_GENERATE.
TEST_P(TabOrderTest, ReadingOrderThenTheSheetsButtons)
{
    const TabOrder& row = GetParam();
    ASSERT_TRUE(m_window->SelectPage(row.tab));
    const PageForm& form = m_window->Form(row.tab);
    form.Control(row.ids.front())->setFocus();
    ASSERT_TRUE(HasFocus(form.Control(row.ids.front())));
    for (std::size_t i = 1; i < row.ids.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Not fatal, so the walk goes on after a miss. One extra or missing stop shifts the steps
        // behind it, so the first failure is the one to look at.
        EXPECT_TRUE(HasFocus(form.Control(row.ids[i]))) << "step " << i << ": expected control " << row.ids[i]
                                                        << ", focus on " << FocusName();
    }
    // Apply is left out because the page has no edits: the button is disabled, and Tab passes over
    // disabled widgets.
    for (const auto which : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(HasFocus(DialogButton(*m_window, which))) << "focus on " << FocusName();
    }
    // And back again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    // The forward walk ended on Cancel, so the first Backtab lands on Ok and this one on the last
    // control of the page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(HasFocus(form.Control(row.ids.back()))) << "focus on " << FocusName();
    EXPECT_TRUE(m_window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, TabOrderTest,
    testing::Values(TabOrder{CvcaTab,
                             {IDC_ALGORITHM, IDC_KEY_SIZE, IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE, IDC_TERMINAL_TYPE,
                              IDC_COUNTRY, IDC_MNEMONIC, IDC_SERIAL, IDC_KEY_TOKEN, IDC_ACCESS_DG3, IDC_ACCESS_DG4, IDC_IMPORT_PRIVATE_KEY,
                              IDC_IMPORT_CVCA_CERT, IDC_GENERATE}},
                    TabOrder{LinkTab,
                             {IDC_NEW_ALGORITHM, IDC_KEY_SIZE, IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE,
                              IDC_LINK_DOMAIN_PARAMETERS, IDC_COUNTRY, IDC_MNEMONIC, IDC_SERIAL, IDC_KEY_TOKEN,
                              IDC_ACCESS_DG3, IDC_ACCESS_DG4, IDC_GENERATE}},
                    TabOrder{DvTab,
                             {IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE, IDC_COUNTRY, IDC_MNEMONIC, IDC_SERIAL, IDC_KEY_TOKEN,
                              IDC_ACCESS_DG3, IDC_ACCESS_DG4, IDC_DOMESTIC_DV, IDC_GENERATE, IDC_DV_REQUEST,
                              IDC_REQUEST_FULL_FORM, IDC_SEND_TO_SERVICE, IDC_DV_FROM_REQUEST, IDC_IMPORT_DV_CERT, IDC_DV_IMPORT_KEY}},
                    TabOrder{IsTab,
                             {IDC_EFFECTIVE_DATE, IDC_EXPIRY_DATE, IDC_COUNTRY, IDC_MNEMONIC, IDC_SERIAL, IDC_KEY_TOKEN,
                              IDC_ACCESS_DG3, IDC_ACCESS_DG4, IDC_GENERATE, IDC_IS_REQUEST, IDC_REQUEST_FULL_FORM,
                              IDC_SEND_TO_SERVICE, IDC_IS_FROM_REQUEST,
                              IDC_IMPORT_IS_CERT, IDC_IS_IMPORT_KEY}}));

TEST_F(SheetWindowTest, TheWindowKeepsItsWidthAndHasAnIcon)
{
    EXPECT_FALSE(m_window->windowIcon().isNull());
    const int width = m_window->width();
    for (int tab = 0; tab < m_window->Tabs()->count(); ++tab) {
        ASSERT_TRUE(m_window->SelectPage(tab));
        // Changes of layout are handled through posted events, so they must run before the width
        // is read; otherwise a page that widens the window could go unnoticed.
        QApplication::processEvents();
        EXPECT_EQ(m_window->width(), width) << "tab " << tab;
    }
    // Values that arrive later do not widen it either.
    m_platform.AnswerFile(m_directory / "DECVCATEST1");
    // Issuing a trust point fills the issuer fields of other pages, so the second loop measures
    // them with real values in place of notes and blanks.
    Click(CvcaTab, IDC_GENERATE);
    for (int tab = 0; tab < m_window->Tabs()->count(); ++tab) {
        ASSERT_TRUE(m_window->SelectPage(tab));
        QApplication::processEvents();
        EXPECT_EQ(m_window->width(), width) << "tab " << tab;
    }
}

} // namespace

namespace {

// Every entry of a folder with its content.
std::map<std::string, std::string> FolderContent(const TemporaryDirectory& directory)
{
    std::map<std::string, std::string> content;
    for (const std::string& name : directory.Entries())
        content[name] = ReadText(directory / name);
    return content;
}

// Opening the window and going through every page and back, the Certificates page included,
// writes nothing: no settings, no register, no lock file. Only an operation or an edit does.
TEST_F(SheetWindowTest, OpeningAndSwitchingPagesWriteNothing)
{
    const struct {
        const char* name;
        bool hierarchy;
    } rows[] = {{"empty folder", false}, {"hierarchy without its lock file", true}};
    for (const auto& row : rows) {
        if (row.hierarchy) {
            m_platform.AnswerFile(m_directory / "CVCA");
            Click(CvcaTab, IDC_GENERATE);
            ASSERT_TRUE(m_window->SelectPage(DvTab));
            m_platform.AnswerFile(m_directory / "DV");
            Click(DvTab, IDC_GENERATE);
            ASSERT_TRUE(std::filesystem::remove(m_directory / "halvern.lock"));
        }
        const std::map<std::string, std::string> before = FolderContent(m_directory);
        m_window.reset();
        OperationOutcome opened;
        m_sheet = OperationRunner({0, nullptr}).Open(m_platform, m_directory.Path(), opened);
        ASSERT_EQ(opened.result, OperationOutcome::Result::Completed) << row.name;
        m_window = std::make_unique<SheetWindow>(*m_sheet);
        m_window->show();
        for (const int tab : {LinkTab, DvTab, IsTab, SheetWindow::CertificatesTab, IsTab, DvTab, LinkTab, CvcaTab})
            ASSERT_TRUE(m_window->SelectPage(tab)) << row.name << ": tab " << tab;
        // Compared whole, named by the entries: the register's bytes say little.
        EXPECT_TRUE(FolderContent(m_directory) == before) << row.name << ": " << testing::PrintToString(m_directory.Entries());
    }
}

} // namespace

namespace {

// Sends one byte down a pipe when the label it watches is painted saying that the window
// waits for the folder's lock.
class WaitNoticeWatcher : public QObject {
public:
    WaitNoticeWatcher(QLabel* label, int pipe) : m_label(label), m_pipe(pipe) { label->installEventFilter(this); }
    bool Sent() const { return m_sent; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_sent && watched == m_label && event->type() == QEvent::Paint &&
            m_label->text().contains("Waiting for")) {
            m_sent = ::write(m_pipe, "g", 1) == 1;
        }
        return false;
    }

private:
    QLabel* m_label;
    int m_pipe;
    bool m_sent = false;
};

// The Certificates page reads the register under the folder's shared lock: while another
// process's operation holds the folder, the page waits (its status line says so), and then
// shows the register that operation left. The other process writes its register only once
// the window says that it waits.
TEST_F(SheetWindowTest, TheCertificatesPageWaitsForAnOperationAndShowsWhatItWrote)
{
    m_platform.AnswerFile(m_directory / "CVCA");
    Click(CvcaTab, IDC_GENERATE);
    const std::string registerFile = m_directory / "halvern.register";
    const std::string later = m_directory / "later.register";
    std::filesystem::copy_file(registerFile, m_directory / "before.register");
    ASSERT_TRUE(m_window->SelectPage(DvTab));
    m_platform.AnswerFile(m_directory / "DV");
    Click(DvTab, IDC_GENERATE);
    std::filesystem::rename(registerFile, later);
    std::filesystem::rename(m_directory / "before.register", registerFile);

    int held[2];
    int go[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t operation = ::fork();
    ASSERT_GE(operation, 0);
    if (operation == 0) {
        // The other operation: it holds the folder, and replaces the register once told to.
        ::close(held[0]);
        ::close(go[1]);
        const FolderLock lock(m_directory.Path(), FolderLock::Mode::Write, {0, nullptr}, "halvern.register");
        char signal = 0;
        const bool told = lock.Held() && ::write(held[1], "h", 1) == 1 && ::read(go[0], &signal, 1) == 1;
        ::_exit(told && ::rename(later.c_str(), registerFile.c_str()) == 0 ? 0 : 1);
    }
    ::close(held[1]);
    ::close(go[0]);
    char signal = 0;
    ASSERT_EQ(::read(held[0], &signal, 1), 1);
    const WaitNoticeWatcher watcher(m_window->Status(), go[1]);
    ASSERT_TRUE(m_window->SelectPage(SheetWindow::CertificatesTab));
    // A page that did not wait leaves the other process nothing to wait for.
    ::close(go[1]);
    int status = 0;
    ::waitpid(operation, &status, 0);
    ::close(held[0]);
    EXPECT_TRUE(watcher.Sent());
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(m_window->Certificates().Table()->rowCount(), 2);
}

} // namespace
