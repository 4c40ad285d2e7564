/*
 * Tests the sheet's window from the widgets down to the files: what a first start shows, issuing a
 * hierarchy, refusals, closing, the status line and the register's page with its detail dialogs.
 * Two ways of answering are used: m_platform for the files and questions an operation asks for,
 * ModalAnswers for real message boxes. Both are filled before the action that needs them. Outcomes
 * are read from widgets, from recorded messages and from SavedState, which loads the settings from
 * disk again.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHeaderView>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "config/Settings.h"
#include "config/Register.h"
#include "gui/DatePicker.h"
#include "gui/InspectionDialog.h"
#include "gui/ModalAnswers.h"
#include "gui/PageForm.h"
#include "gui/RegisterForm.h"
#include "gui/SerialEdit.h"
#include "gui/SheetWindow.h"
#include "gui/SheetWindowFixture.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/frontend/DataExchange.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/pages/KestrumSheet.h"
#include "issuing/ScriptedPlatform.h"
#include "support/TemporaryDirectory.h"

namespace {

// Five tabs, yet four pages: the first four are forms reached by Form(tab), the fifth is the
// register's table, reached by Certificates().
TEST_F(SheetWindowTest, FirstStartShowsTheFourPagesAndTheCvcaDefaults)
{
    EXPECT_EQ(m_window->windowTitle(), "Kestrum");
    QTabBar* tabs = m_window->Tabs();
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(0), "CVCA");
    EXPECT_EQ(tabs->tabText(1), "Link certificates");
    EXPECT_EQ(tabs->tabText(2), "DV Certificates");
    EXPECT_EQ(tabs->tabText(3), "IS Certificates");
    EXPECT_EQ(tabs->tabText(4), "Certificates");
    EXPECT_EQ(tabs->currentIndex(), CvcaTab);
    EXPECT_TRUE(m_window->Form(CvcaTab).isVisible());
    EXPECT_FALSE(m_window->Form(DvTab).isVisible());

    QDialogButtonBox* buttons = m_window->Buttons();
    ASSERT_NE(buttons->button(QDialogButtonBox::Ok), nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Apply), nullptr);
    EXPECT_FALSE(buttons->button(QDialogButtonBox::Apply)->isEnabled());

    auto* algorithm = Control<QComboBox>(CvcaTab, IDC_ALGORITHM);
    EXPECT_EQ(algorithm->currentText(), "ECDSA SHA-256");
    EXPECT_EQ(algorithm->itemText(0), "ECDSA SHA-1");
    EXPECT_EQ(algorithm->itemText(algorithm->count() - 1), "RSA PSS SHA-512");
    // The default key size "256" names no curve: the family's default is chosen.
    auto* keySize = Control<QComboBox>(CvcaTab, IDC_KEY_SIZE);
    EXPECT_EQ(keySize->count(), 12);
    EXPECT_EQ(keySize->currentText(), "Brainpool P256R1");
    auto* country = Control<QComboBox>(CvcaTab, IDC_COUNTRY);
    EXPECT_EQ(country->count(), 250);
    EXPECT_EQ(country->itemText(0), "AD");
    EXPECT_TRUE(Items(country).contains("SE"));
    EXPECT_EQ(country->currentText(), "DE");
    EXPECT_EQ(Text(CvcaTab, IDC_MNEMONIC), "CVCATEST");
    EXPECT_EQ(Text(CvcaTab, IDC_SERIAL), "1");
    EXPECT_TRUE(Control<QCheckBox>(CvcaTab, IDC_ACCESS_DG3)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(CvcaTab, IDC_ACCESS_DG4)->isChecked());
    EXPECT_EQ(Text(CvcaTab, IDC_PRIVATE_KEY_PATH), "");
    const QDateTime now = QDateTime::currentDateTime();
    // The page took its dates during SetUp, a little before now is read here, so they are compared
    // with a tolerance of 60 seconds instead of for equality.
    EXPECT_LE(std::llabs(Control<DatePicker>(CvcaTab, IDC_EFFECTIVE_DATE)->Timestamp() - now.toSecsSinceEpoch()), 60);
    EXPECT_LE(std::llabs(Control<DatePicker>(CvcaTab, IDC_EXPIRY_DATE)->Timestamp() -
                         now.addSecs(DefaultCvcaValidity).toSecsSinceEpoch()),
              60);
}

// The four steps build on each other and cannot be reordered: the CVCA signs the link certificate,
// the linked key signs the DV, and the DV's key signs the IS certificate. Each page takes its
// issuer from the step before.
TEST_F(SheetWindowTest, TheButtonsIssueTheWholeHierarchy)
{
    const std::string cvca = m_directory / "DECVCATEST1";
    const std::string link = m_directory / "DECVCATEST2";
    const std::string dv = m_directory / "DEDVTEST1";
    const std::string is = m_directory / "DEISTEST1";

    // The answer is a path without extension; the operation derives the names from it, here
    // DECVCATEST1.cvcert and DECVCATEST1.pkcs8.
    m_platform.AnswerFile(cvca);
    Click(CvcaTab, IDC_GENERATE);
    EXPECT_TRUE(std::filesystem::exists(cvca + ".cvcert"));
    EXPECT_EQ(Text(CvcaTab, IDC_PRIVATE_KEY_PATH).toStdString(), cvca + ".pkcs8");

    ASSERT_TRUE(m_window->SelectPage(LinkTab));
    EXPECT_EQ(Text(LinkTab, IDC_CAR), "DECVCATEST1");
    // Serial 1 went to the CVCA, so the link certificate proposes 2 and, once that is issued, 3.
    EXPECT_EQ(Text(LinkTab, IDC_SERIAL), "2");
    m_platform.AnswerFile(link);
    Click(LinkTab, IDC_GENERATE);
    EXPECT_TRUE(std::filesystem::exists(link + ".cvcert"));
    // The new key is the trust point now, and the page proposes the next link.
    EXPECT_EQ(Text(LinkTab, IDC_CAR), "DECVCATEST2");
    EXPECT_EQ(Text(LinkTab, IDC_SERIAL), "3");

    ClickTab(DvTab);
    ASSERT_EQ(m_window->Tabs()->currentIndex(), DvTab);
    EXPECT_EQ(Text(DvTab, IDC_CAR), "DECVCATEST2");
    m_platform.AnswerFile(dv);
    Click(DvTab, IDC_GENERATE);
    EXPECT_TRUE(std::filesystem::exists(dv + ".cvcert"));
    EXPECT_EQ(Text(DvTab, IDC_SERIAL), "2");

    ClickTab(IsTab);
    ASSERT_EQ(m_window->Tabs()->currentIndex(), IsTab);
    EXPECT_EQ(Text(IsTab, IDC_CAR), "DEDVTEST1");
    // Shown as a file name alone, where the CVCA page shows its private key with the full path.
    EXPECT_EQ(Text(IsTab, IDC_ISSUER_KEY_FILE), "DEDVTEST1.pkcs8");
    m_platform.AnswerFile(is);
    Click(IsTab, IDC_GENERATE);
    EXPECT_TRUE(std::filesystem::exists(is + ".cvcert"));
    EXPECT_EQ(Text(IsTab, IDC_SERIAL), "2");

    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(m_platform.Messages().empty()) << m_platform.Messages().front().text;
    EXPECT_TRUE(m_platform.AllAnswersUsed());
    EXPECT_EQ(SavedState().DV.PrivateKeyFile, dv + ".pkcs8");
}

struct RefusedLeave {
    int tab;
    const char* serial;
    std::string prompt;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusedLeave. Without it a failing case would be described by the raw bytes of the struct.
void PrintTo(const RefusedLeave& row, std::ostream* out)
{
    *out << "tab " << row.tab << ", serial \"" << row.serial << '"';
}

// WithParamInterface adds the parameter alone. testing::TestWithParam would bring a second
// testing::Test base beside the one SheetWindowTest already has.
class RefusedLeaveTest : public SheetWindowTest, public testing::WithParamInterface<RefusedLeave> {};

TEST_P(RefusedLeaveTest, KeepsTheTabAndFocusesTheField)
{
    const RefusedLeave& row = GetParam();
    ASSERT_TRUE(m_window->SelectPage(row.tab));
    auto* serial = Control<SerialEdit>(row.tab, IDC_SERIAL);
    serial->SetText(row.serial);
    const int target = row.tab == CvcaTab ? DvTab : CvcaTab;

    ModalAnswers answers;
    answers.Press(QMessageBox::Ok);
    ClickTab(target);

    ASSERT_EQ(answers.Boxes().size(), 1u);
    const ModalAnswers::Box& box = answers.Boxes().front();
    EXPECT_EQ(box.text.toStdString(), row.prompt);
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.format, Qt::PlainText);
    // Tab bar, sheet and forms each have their own current page; after a refusal all three must
    // still be on the old one.
    EXPECT_EQ(m_window->Tabs()->currentIndex(), row.tab);
    EXPECT_EQ(m_sheet->GetActiveIndex(), row.tab);
    EXPECT_TRUE(m_window->Form(row.tab).isVisible());
    EXPECT_FALSE(m_window->Form(target).isVisible());
    // The field is the window's focus widget: it has the focus once the window is active again.
    QWidget* focus = m_window->focusWidget();
    // SerialEdit may hand the focus to a widget inside it, so a descendant counts as well.
    // focusWidget can be null, which the message allows for.
    EXPECT_TRUE(focus == serial || serial->isAncestorOf(focus))
        << "focus on " << (focus != nullptr ? focus->metaObject()->className() : "nothing");

    // Mended, the page can be left.
    serial->SetText("5");
    ClickTab(target);
    EXPECT_EQ(m_window->Tabs()->currentIndex(), target);
    EXPECT_TRUE(m_window->Form(target).isVisible());
}

// The range is 1 to 99999, so 0 and 100000 are the nearest values outside it. An empty field has
// no number to compare and gets the other prompt; it is tried on three pages.
INSTANTIATE_TEST_SUITE_P(
    Serials, RefusedLeaveTest,
    testing::Values(RefusedLeave{CvcaTab, "", DataExchange::NumberPrompt()},
                    RefusedLeave{CvcaTab, "0", DataExchange::RangePrompt(1, 99999)},
                    RefusedLeave{CvcaTab, "100000", DataExchange::RangePrompt(1, 99999)},
                    RefusedLeave{DvTab, "", DataExchange::NumberPrompt()},
                    RefusedLeave{IsTab, "", DataExchange::NumberPrompt()}));

// A mnemonic too long is kept as typed and refused with its limit, on the CVCA page as on
// the others; nothing is cut silently.
TEST_F(SheetWindowTest, AMnemonicTooLongIsRefusedNotCut)
{
    auto* mnemonic = Control<QLineEdit>(CvcaTab, IDC_MNEMONIC);
    mnemonic->clear();
    // Typed key by key: 11 characters, one more than the CVCA page allows. A maximum length on the
    // field would drop the last K, and the comparison below would fail.
    QTest::keyClicks(mnemonic, "ABCDEFGHIJK");
    EXPECT_EQ(mnemonic->text(), "ABCDEFGHIJK");
    {
        ModalAnswers answers;
        answers.Press(QMessageBox::Ok);
        ClickTab(DvTab);
        ASSERT_EQ(answers.Boxes().size(), 1u);
        EXPECT_EQ(answers.Boxes().front().text, "Please enter no more than 10 characters for the mnemonic.");
        EXPECT_EQ(m_window->Tabs()->currentIndex(), CvcaTab);
    }
    mnemonic->setText("CVCATEST");
    m_platform.AnswerFile(m_directory / "DECVCATEST1");
    Click(CvcaTab, IDC_GENERATE);

    ClickTab(DvTab);
    auto* dvMnemonic = Control<QLineEdit>(DvTab, IDC_MNEMONIC);
    dvMnemonic->clear();
    QTest::keyClicks(dvMnemonic, "ABCDEFGHIJK");
    EXPECT_EQ(dvMnemonic->text(), "ABCDEFGHIJK");
    // Drops the records of the CVCA's generation, which asked for a file, so that the counts below
    // concern the DV alone.
    m_platform.ClearRecords();
    Click(DvTab, IDC_GENERATE);
    ASSERT_EQ(m_platform.Messages().size(), 1u);
    // This page refuses on Generate, with the limit 9, where the CVCA page refused on leaving,
    // with the limit 10.
    EXPECT_NE(m_platform.Messages().front().text.find("The mnemonic has 11 characters, not 1 to 9."), std::string::npos)
        << m_platform.Messages().front().text;
    EXPECT_TRUE(m_platform.FileRequests().empty());
}

// Three closings on one directory, with Open as the restart between them. Cancel and the close box
// ask about the edits, and Discard drops them; OK saves without asking. Each round types a
// different mnemonic, so a value found on disk tells which closing wrote it.
TEST_F(SheetWindowTest, OkSavesTheActivePageCancelAndTheCloseBoxDoNotWhenTheEditsAreDiscarded)
{
    ASSERT_TRUE(m_window->SelectPage(DvTab));
    Control<QLineEdit>(DvTab, IDC_MNEMONIC)->setText("DVCANCEL");
    {
        ModalAnswers answers;
        answers.Press(QMessageBox::Discard);
        m_window->Buttons()->button(QDialogButtonBox::Cancel)->click();
    }
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->result(), QDialog::Rejected);
    EXPECT_EQ(SavedState().NextDV.MnemonicKey, "DVTEST");

    Open();
    ASSERT_TRUE(m_window->SelectPage(DvTab));
    Control<QLineEdit>(DvTab, IDC_MNEMONIC)->setText("DVCLOSE");
    {
        ModalAnswers answers;
        answers.Press(QMessageBox::Discard);
        m_window->close();
    }
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(SavedState().NextDV.MnemonicKey, "DVTEST");

    Open();
    ASSERT_TRUE(m_window->SelectPage(DvTab));
    Control<QLineEdit>(DvTab, IDC_MNEMONIC)->setText("DVOKAY");
    m_window->Buttons()->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->result(), QDialog::Accepted);
    EXPECT_EQ(SavedState().NextDV.MnemonicKey, "DVOKAY");

    // A new start shows what OK kept.
    Open();
    ASSERT_TRUE(m_window->SelectPage(DvTab));
    EXPECT_EQ(Text(DvTab, IDC_MNEMONIC), "DVOKAY");
}

TEST_F(SheetWindowTest, OkStaysOpenWhenThePageRefusesToBeLeft)
{
    Control<SerialEdit>(CvcaTab, IDC_SERIAL)->SetText("0");
    ModalAnswers answers;
    answers.Press(QMessageBox::Ok);
    m_window->Buttons()->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(answers.Boxes().size(), 1u);
    EXPECT_TRUE(m_window->isVisible());
    // Rejected is also the value a QDialog starts with; together with the window still being
    // visible it shows that the dialog was not accepted.
    EXPECT_EQ(m_window->result(), QDialog::Rejected);
}

// A refill keeps the chosen size when the new list has it and falls back to a default when it has
// not. SECP256K1 survives the change from SHA-1 to SHA-256, but gives way to NIST P-384 under
// SHA-384.
TEST_F(SheetWindowTest, ChangingTheAlgorithmRefillsTheKeySizes)
{
    auto* algorithm = Control<QComboBox>(CvcaTab, IDC_ALGORITHM);
    auto* keySize = Control<QComboBox>(CvcaTab, IDC_KEY_SIZE);
    Choose(algorithm, "ECDSA SHA-1");
    Choose(keySize, "ASN1 SECP256K1");
    Choose(algorithm, "ECDSA SHA-256");
    EXPECT_EQ(keySize->count(), 12);
    EXPECT_EQ(keySize->currentText(), "ASN1 SECP256K1");
    Choose(algorithm, "ECDSA SHA-384");
    EXPECT_EQ(keySize->count(), 6);
    EXPECT_EQ(keySize->currentText(), "NIST P-384");

    Choose(algorithm, "RSA PSS SHA-1");
    EXPECT_EQ(Items(keySize), QStringList({"1024", "1280", "1536", "2048", "3072", "4096"}));
    EXPECT_EQ(keySize->currentText(), "1024");

    Choose(algorithm, "ECDSA SHA-1");
    EXPECT_EQ(keySize->count(), 24);
    // Coming from RSA, the size 1024 names no curve, so the default of the ECDSA family is chosen,
    // as on a first start.
    EXPECT_EQ(keySize->currentText(), "Brainpool P256R1");

    // The link page refills the list without choosing a size.
    ASSERT_TRUE(m_window->SelectPage(LinkTab));
    auto* newAlgorithm = Control<QComboBox>(LinkTab, IDC_NEW_ALGORITHM);
    auto* newKeySize = Control<QComboBox>(LinkTab, IDC_KEY_SIZE);
    Choose(newAlgorithm, "RSA v1.5 SHA-256");
    EXPECT_EQ(Items(newKeySize), QStringList({"1024", "1280", "1536", "2048", "3072", "4096"}));
    EXPECT_EQ(newKeySize->currentIndex(), -1);
}

// Records the cursor shown while the operation asks for a file.
class CursorPlatform : public ScriptedPlatform {
public:
    // Called in the middle of an operation, which makes it the place to see the cursor of that
    // moment. The scripted answer still comes from the base class.
    std::optional<std::string> ChooseFile(const FileDialogRequest& request) override
    {
        const QCursor* cursor = QApplication::overrideCursor();
        // overrideCursor is null when no override is set; an arrow is recorded then, so a missing
        // wait cursor shows up as a wrong shape and not as a crash.
        shapes.push_back(cursor != nullptr ? cursor->shape() : Qt::ArrowCursor);
        return ScriptedPlatform::ChooseFile(request);
    }
    std::vector<Qt::CursorShape> shapes;
};

// A plain TEST, since the fixture's m_platform is a ScriptedPlatform and could not record the
// cursor. Platform, sheet and window are declared in the order in which each needs the one before.
TEST(SheetWindowCursorTest, AnOperationRunsUnderTheWaitCursor)
{
    TemporaryDirectory directory;
    CursorPlatform platform;
    KestrumSheet sheet(platform, directory.Path());
    SheetWindow window(sheet);
    window.show();
    platform.AnswerFile(std::nullopt);
    window.Form(CvcaTab).ControlAs<QPushButton>(IDC_IMPORT_CVCA_CERT)->click();
    EXPECT_EQ(platform.shapes, std::vector<Qt::CursorShape>{Qt::WaitCursor});
    // The answer without a file stands for Cancel and ends the operation early. The override must
    // be taken back on this way out too, or the whole application would keep the wait cursor.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

namespace {

// The keys walk the tabs 0, 1, 0, 4, 3, 2, 1, 2: going back from the first page wraps round to the
// last.
TEST_F(SheetWindowTest, CtrlTabAndCtrlPageKeysSwitchPages)
{
    QWidget* focus = Control<QWidget>(CvcaTab, IDC_MNEMONIC);
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(m_window->Tabs()->currentIndex(), LinkTab);
    EXPECT_EQ(m_sheet->GetActiveIndex(), LinkTab);
    QTest::keyClick(m_window.get(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(m_window->Tabs()->currentIndex(), CvcaTab);
    QTest::keyClick(m_window.get(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(m_window->Tabs()->currentIndex(), SheetWindow::CertificatesTab);
    EXPECT_TRUE(m_window->Certificates().isVisible());
    QTest::keyClick(m_window.get(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(m_window->Tabs()->currentIndex(), IsTab);
    EXPECT_TRUE(m_window->Form(IsTab).isVisible());
    // Ctrl+Shift+Tab goes back, as the keyboard sends it (Backtab) and as Tab with Shift.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_window->Tabs()->currentIndex(), DvTab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m_window->Tabs()->currentIndex(), LinkTab);
    QTest::keyClick(m_window.get(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(m_window->Tabs()->currentIndex(), DvTab);
}

// After every operation the status line names the files it wrote, or that it wrote none.
TEST_F(SheetWindowTest, TheStatusLineNamesTheFilesWritten)
{
    const std::string cvca = m_directory / "DECVCATEST1";
    m_platform.AnswerFile(cvca);
    Click(CvcaTab, IDC_GENERATE);
    const QString status = m_window->Status()->text();
    for (const std::string& file : {cvca + ".pkcs8", cvca + ".pub", cvca + ".cvcert",
                                    m_directory / "halvern.conf", m_directory / "halvern.register"})
        EXPECT_TRUE(status.contains(QString::fromStdString(file))) << file << '\n' << status.toStdString();
    // The trust point's holder reference again and a new trust point in its place (Yes),
    // then Cancel in the save dialog.
    m_platform.AnswerYesNo(true);
    m_platform.AnswerYesNo(true);
    m_platform.AnswerFile(std::nullopt);
    Click(CvcaTab, IDC_GENERATE);
    EXPECT_EQ(m_window->Status()->text(), "Nothing was written.");

    // Choosing in a list writes nothing and says nothing of files.
    m_window->Status()->clear();
    Choose(Control<QComboBox>(CvcaTab, IDC_ALGORITHM), "RSA v1.5 SHA-256");
    Choose(Control<QComboBox>(CvcaTab, IDC_TERMINAL_TYPE), "AT (Authentication Terminal)");
    // The line was cleared above: a text here, even "Nothing was written.", would mean that a list
    // choice was treated as an operation.
    EXPECT_EQ(m_window->Status()->text(), "");
    EXPECT_TRUE(m_platform.AllAnswersUsed());
}

// The fixture's register: three DVs that expired, expire within the month and expire later.
class CertificatesPageTest : public SheetWindowTest {
protected:
    // Writes rows straight into the register file, without the sheet, and so belongs before the
    // click that opens the Certificates page.
    void AddRegisterRows()
    {
        // Expiries are counted from the present, so the three states hold on whatever day the test
        // runs: +90 days is later, +10 soon, -30 expired.
        const std::int64_t now = QDateTime::currentSecsSinceEpoch();
        Register entries = Register::Load(m_directory / Register::FileName);
        // The holders' alphabetical order, LATE, OLD, SOON, differs from the order by expiry, so a
        // sort by the wrong column cannot pass.
        const struct {
            const char* chr;
            std::int64_t expiry;
        } rows[] = {{"DEDVLATE1", now + 90 * SecondsPerDay},
                    {"DEDVOLD1", now - 30 * SecondsPerDay},
                    {"DEDVSOON1", now + 10 * SecondsPerDay}};
        for (const auto& row : rows)
            entries.AddIssued({row.chr, "DECVCATEST1", "DV (domestic)", "DG3", now - 60 * SecondsPerDay, row.expiry,
                               "ECDSA SHA-256", "", "00", m_directory / row.chr, "", {now, "operator"}});
        std::ofstream(m_directory / Register::FileName, std::ios::binary) << entries.Image();
    }

    QTableWidget* Table() const { return m_window->Certificates().Table(); }
    // Reads the rows in the order displayed. Since rowCount bounds the loop, a filter has to take
    // rows out of the table; rows merely hidden would still be listed.
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < Table()->rowCount(); ++row)
            texts << Table()->item(row, column)->text();
        return texts;
    }
    void SelectHolder(const QString& chr)
    {
        // findItems searches all columns, so the reference must stand in one cell of the whole
        // table; a second cell with the same text fails the test.
        const QList<QTableWidgetItem*> found = Table()->findItems(chr, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << chr.toStdString();
        Table()->selectRow(found.front()->row());
    }
    // The value of the first row named field in the dialog the window shows last.
    QString Shown(const QString& field) const
    {
        // The dialogs are children of the window and are listed in the order of their creation, so
        // the last one is the newest.
        const QList<InspectionDialog*> dialogs = m_window->findChildren<InspectionDialog*>();
        if (dialogs.isEmpty())
            return "no dialog";
        const QList<QTreeWidgetItem*> items =
            dialogs.back()->Tree()->findItems(field, Qt::MatchExactly | Qt::MatchRecursive, 0);
        // A missing row gives "no " and the field's name, so that tests can ask for absence too:
        // Shown("Reason") is "no Reason" when the dialog has no such row.
        return items.isEmpty() ? "no " + field : items.front()->text(1);
    }
};

TEST_F(CertificatesPageTest, TheTableSortsFiltersAndMarksExpiry)
{
    AddRegisterRows();
    ClickTab(SheetWindow::CertificatesTab);
    ASSERT_TRUE(m_window->Certificates().isVisible());
    ASSERT_EQ(Table()->rowCount(), 3);
    Table()->sortItems(RegisterForm::Holder);
    EXPECT_EQ(Column(RegisterForm::Holder), (QStringList{"DEDVLATE1", "DEDVOLD1", "DEDVSOON1"}));
    Table()->sortItems(RegisterForm::ValidUntil, Qt::DescendingOrder);
    EXPECT_EQ(Column(RegisterForm::Holder), (QStringList{"DEDVLATE1", "DEDVSOON1", "DEDVOLD1"}));
    const QStringList until = Column(RegisterForm::ValidUntil);
    EXPECT_FALSE(until[0].contains("("));
    EXPECT_TRUE(until[1].endsWith("(expiring soon)")) << until[1].toStdString();
    EXPECT_TRUE(until[2].endsWith("(expired)")) << until[2].toStdString();
    // After that sort row 2 is the expired DV and row 0 the one with time left, so their
    // backgrounds must differ.
    EXPECT_NE(Table()->item(2, RegisterForm::Holder)->background(), Table()->item(0, RegisterForm::Holder)->background());

    RegisterForm& form = m_window->Certificates();
    form.ExpiryFilter()->setCurrentIndex(1);
    EXPECT_EQ(Column(RegisterForm::Holder), QStringList{"DEDVOLD1"});
    form.ExpiryFilter()->setCurrentIndex(2);
    EXPECT_EQ(Column(RegisterForm::Holder), QStringList{"DEDVSOON1"});
    form.ExpiryFilter()->setCurrentIndex(0);
    // Lower-case "late" finds DEDVLATE1: the filter ignores case and matches inside the reference.
    QTest::keyClicks(form.HolderFilter(), "late");
    EXPECT_EQ(Column(RegisterForm::Holder), QStringList{"DEDVLATE1"});
    form.HolderFilter()->clear();
    form.RoleFilter()->setCurrentText("IS");
    EXPECT_EQ(Table()->rowCount(), 0);
}

// Details and the chain of certificates the window issued, and the details of a file.
TEST_F(CertificatesPageTest, DetailsAndChainOfASelectedCertificate)
{
    IssueCvcaAndDvThenShowTheRegister();
    ASSERT_EQ(Table()->rowCount(), 2);

    SelectHolder("DEDVTEST1");
    QTest::mouseClick(m_window->Certificates().DetailsButton(), Qt::LeftButton);
    EXPECT_EQ(Shown("Holder (CHR)"), "DEDVTEST1");
    EXPECT_EQ(Shown("Issuer (CAR)"), "DECVCATEST1");
    EXPECT_EQ(Shown("Signature"), "VALID");
    EXPECT_EQ(Shown("Checked against"), "DECVCATEST1");

    QTest::mouseClick(m_window->Certificates().ChainButton(), Qt::LeftButton);
    EXPECT_TRUE(Shown("Chain").startsWith("valid at")) << Shown("Chain").toStdString();
    const QList<QTreeWidgetItem*> links =
        m_window->findChildren<InspectionDialog*>().back()->Tree()->findItems("Verdict", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(links.size(), 2);
    for (const QTreeWidgetItem* link : links)
        EXPECT_EQ(link->text(1), "sound");

    // A file from disk the register knows is checked against its issuer there; a copy that
    // differs is shown without an issuer.
    m_platform.AnswerFile(m_directory / "DEDVTEST1.cvcert");
    QTest::mouseClick(m_window->Certificates().OpenFileButton(), Qt::LeftButton);
    EXPECT_EQ(Shown("Holder (CHR)"), "DEDVTEST1");
    EXPECT_EQ(Shown("Signature"), "VALID");
    // One zero byte is appended to the file in place: path and holder are unchanged, and the
    // content alone no longer agrees with what was issued.
    std::ofstream(m_directory / "DEDVTEST1.cvcert", std::ios::app) << '\0';
    m_platform.AnswerFile(m_directory / "DEDVTEST1.cvcert");
    QTest::mouseClick(m_window->Certificates().OpenFileButton(), Qt::LeftButton);
    EXPECT_NE(Shown("Signature"), "VALID");
    EXPECT_TRUE(m_platform.AllAnswersUsed());
}

// A terminal's issuer key without domain parameters takes the trust point's: Details of the
// IS certificate and Open file of the next IS request, authenticated by the previous IS key,
// check every signature.
TEST_F(CertificatesPageTest, TerminalAndRequestSignaturesAreCheckedWithTheChainsCurve)
{
    IssueCvcaAndDvThenShowTheRegister();
    ClickTab(IsTab);
    m_platform.AnswerFile(m_directory / "DEISTEST1");
    Click(IsTab, IDC_GENERATE);
    m_platform.AnswerFile(m_directory / "ISREQ");
    Click(IsTab, IDC_IS_REQUEST);
    ASSERT_TRUE(m_platform.Messages().empty()) << m_platform.Messages().front().text;
    ClickTab(SheetWindow::CertificatesTab);

    SelectHolder("DEISTEST1");
    QTest::mouseClick(m_window->Certificates().DetailsButton(), Qt::LeftButton);
    EXPECT_EQ(Shown("Signature"), "VALID");
    EXPECT_EQ(Shown("Checked against"), "DEDVTEST1");
    EXPECT_EQ(Shown("Reason"), "no Reason");
    // Each right by the name of the type's right, with its option.
    EXPECT_EQ(Shown("Rights"), "2");
    EXPECT_EQ(Shown("Read DG 3 (Fingerprint)"), "read-finger");
    EXPECT_EQ(Shown("Read DG 4 (Iris)"), "read-iris");

    m_platform.AnswerFile(m_directory / "ISREQ_Req.cvcert");
    QTest::mouseClick(m_window->Certificates().OpenFileButton(), Qt::LeftButton);
    EXPECT_EQ(Shown("Kind"), "request");
    EXPECT_EQ(Shown("Inner signature"), "VALID");
    // The outer signature is made with the key of DEISTEST1, the certificate issued above, while
    // the inner one belongs to the new key in the request.
    EXPECT_EQ(Shown("Outer CAR"), "DEISTEST1");
    EXPECT_EQ(Shown("Outer signature"), "VALID");
    EXPECT_TRUE(m_platform.AllAnswersUsed());
}

// A request in the older form names no issuer and carries a bare point: Open file checks its
// signature with the trust point's curve, as issuing from it does.
TEST_F(CertificatesPageTest, ARequestWithoutCarIsCheckedWithTheTrustPointsCurve)
{
    m_platform.AnswerFile(m_directory / "DECVCATEST1");
    Click(CvcaTab, IDC_GENERATE);
    ClickTab(DvTab);
    // Unticked, the request is written in the older form: no CAR and no domain parameters, as the
    // checks below show.
    Control<QCheckBox>(DvTab, IDC_REQUEST_FULL_FORM)->setChecked(false);
    m_platform.AnswerFile(m_directory / "DVREQ");
    Click(DvTab, IDC_DV_REQUEST);
    ASSERT_TRUE(m_platform.Messages().empty()) << m_platform.Messages().front().text;
    ClickTab(SheetWindow::CertificatesTab);

    m_platform.AnswerFile(m_directory / "DVREQ_Req.cvcert");
    QTest::mouseClick(m_window->Certificates().OpenFileButton(), Qt::LeftButton);
    EXPECT_EQ(Shown("Kind"), "request");
    // Two kinds of absence: the CAR has no row at all, so Shown answers for it, while the domain
    // parameters have a row saying that the key lacks them.
    EXPECT_EQ(Shown("Issuer (CAR)"), "no Issuer (CAR)");
    EXPECT_EQ(Shown("Domain parameters"), "not in the key");
    EXPECT_EQ(Shown("Inner signature"), "VALID");
    EXPECT_TRUE(m_platform.AllAnswersUsed());
}

// The terminal type chosen on the CVCA page decides which rights the pages show: an AT
// hierarchy's rights in their frames instead of the two data groups, and a terminal page
// named after the type with its extensions.
TEST_F(SheetWindowTest, PagesShowTheRightsOfTheHierarchysTerminalType)
{
    // Asks whether the control would show if its form did. Plain isVisible would be false for the
    // forms of pages not in front, whatever their rights.
    const auto shown = [this](int tab, int id) {
        return m_window->Form(tab).Control(id)->isVisibleTo(&m_window->Form(tab));
    };
    const int verifyAge = RightControlId(TerminalType::AuthenticationTerminal, 0);
    EXPECT_TRUE(shown(CvcaTab, IDC_ACCESS_DG3));
    EXPECT_FALSE(shown(CvcaTab, verifyAge));

    Choose(Control<QComboBox>(CvcaTab, IDC_TERMINAL_TYPE), "AT (Authentication Terminal)");
    EXPECT_FALSE(shown(CvcaTab, IDC_ACCESS_DG3));
    EXPECT_TRUE(shown(CvcaTab, verifyAge));
    EXPECT_TRUE(Control<QCheckBox>(CvcaTab, verifyAge)->isChecked()) << "a new type proposes all its rights";
    EXPECT_EQ(m_window->Tabs()->tabText(IsTab), "IS Certificates") << "the hierarchy is IS until the CVCA is made";

    m_platform.AnswerFile(m_directory / "DECVCATEST1");
    Click(CvcaTab, IDC_GENERATE);
    ASSERT_TRUE(m_platform.Messages().empty()) << m_platform.Messages().front().text;
    // Generating moves the choice from the CVCA page into the sheet's state, and the other pages
    // follow that state, not the list.
    EXPECT_EQ(m_sheet->State.CVCA.Type, TerminalType::AuthenticationTerminal);
    EXPECT_EQ(m_window->Tabs()->tabText(IsTab), "AT Certificates");
    for (const int tab : {LinkTab, DvTab, IsTab}) {
        EXPECT_FALSE(shown(tab, IDC_ACCESS_DG3)) << tab;
        EXPECT_TRUE(shown(tab, verifyAge)) << tab;
        // The third type is checked too, so a page that simply showed every type's rights would
        // fail.
        EXPECT_FALSE(shown(tab, RightControlId(TerminalType::SignatureTerminal, 0))) << tab;
    }
    EXPECT_EQ(Control<QPushButton>(IsTab, IDC_GENERATE)->text(), "&Generate AT Certificate");
    EXPECT_TRUE(shown(IsTab, IDC_DESC_TERMS));
    // Null and not merely hidden: the DV form has no such control, whereas IDC_ACCESS_DG3 exists
    // on the pages that hide it.
    EXPECT_EQ(m_window->Form(DvTab).Control(IDC_DESC_TERMS), nullptr) << "only terminal certificates carry extensions";

    // The CVCA page follows its own list at once, even though the CVCA just made is an AT one.
    Choose(Control<QComboBox>(CvcaTab, IDC_TERMINAL_TYPE), "IS (Inspection System)");
    EXPECT_TRUE(shown(CvcaTab, IDC_ACCESS_DG3));
    EXPECT_FALSE(shown(CvcaTab, verifyAge));
}

} // namespace
