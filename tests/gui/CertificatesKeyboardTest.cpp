/*
 * Synthesized key presses and mouse clicks on the register page are checked here by the focus,
 * current row, details windows and message boxes they lead to. The fixture issues the two
 * certificates through the sheet window, sorts the table by holder and gives it the focus, so a
 * test begins with known row numbers. Tests reach the page through m_window and read the open
 * details windows from its child dialogs. Message boxes are answered by a ModalAnswers object,
 * which has to be given its answers before the click or key press that raises the box.
 */
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <functional>

#include "gui/InspectionDialog.h"
#include "gui/ModalAnswers.h"
#include "gui/RegisterForm.h"
#include "gui/SheetWindowFixture.h"

namespace {

// The Certificates page of a hierarchy issued in the window: a CVCA and a DV.
class CertificatesKeyboardTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        // This override replaces the inherited SetUp, which therefore has to be called by hand,
        // before anything here uses the window.
        SheetWindowTest::SetUp();
        IssueCvcaAndDvThenShowTheRegister();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a table
        // with other rows.
        ASSERT_EQ(Table()->rowCount(), 2);
        // Sorting by holder puts DEDVTEST1 in row 1, which the arrow key test relies on.
        Table()->sortItems(RegisterForm::Holder);
        Table()->setFocus();
    }

    RegisterForm& Page() const { return m_window->Certificates(); }
    QTableWidget* Table() const { return Page().Table(); }
    // The holders of the details windows open now.
    QStringList ShownDetails() const
    {
        QStringList holders;
        // A closed dialog can still be a child of the window, so only visible ones count.
        for (const InspectionDialog* dialog : m_window->findChildren<InspectionDialog*>())
            if (dialog->isVisible())
                for (const QTreeWidgetItem* item : dialog->Tree()->findItems("Holder (CHR)", Qt::MatchExactly, 0))
                    holders << item->text(1);
        return holders;
    }
};

TEST_F(CertificatesKeyboardTest, TabLeavesTheTableWhoseRowsTheArrowsMoveThrough)
{
    Table()->setCurrentCell(0, RegisterForm::Holder);
    // Right changes only the column; Down then moves from row 0 to row 1.
    QTest::keyClick(Table(), Qt::Key_Right);
    QTest::keyClick(Table(), Qt::Key_Down);
    EXPECT_EQ(Table()->currentRow(), 1);
    EXPECT_EQ(Page().Selected()->chr, "DEDVTEST1");
    EXPECT_EQ(QApplication::focusWidget(), Table());

    // Forwards through the page's buttons to the sheet's, and back into the table.
    const QWidget* order[] = {Page().DetailsButton(), Page().ChainButton(), Page().FetchButton(),
                              Page().OpenFileButton(), m_window->Buttons()->button(QDialogButtonBox::Ok)};
    for (const QWidget* next : order) {
        // The key goes to whichever widget has the focus now, so each step starts where the last
        // one ended. Five Tabs lead from the table to OK, and five Backtabs lead back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << QApplication::focusWidget()->metaObject()->className();
    }
    for (std::size_t step = 0; step < std::size(order); ++step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Table());
    EXPECT_EQ(Table()->currentRow(), 1) << "leaving the table keeps its row";
}

TEST_F(CertificatesKeyboardTest, EnterOnARowOpensItsDetails)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Details left open by the first key would otherwise be listed again beside those of the
        // second.
        for (InspectionDialog* dialog : m_window->findChildren<InspectionDialog*>())
            dialog->close();
        Table()->setCurrentCell(Table()->findItems("DEDVTEST1", Qt::MatchExactly).front()->row(), 0);
        QTest::keyClick(Table(), key);
        EXPECT_EQ(ShownDetails(), QStringList{"DEDVTEST1"}) << key;
        // The key must stay with the table: had it also pressed the sheet's OK button, the window
        // could have closed.
        EXPECT_TRUE(m_window->isVisible());
    }
}

// Details and Check chain with no row selected say so, and show nothing else.
TEST_F(CertificatesKeyboardTest, DetailsAndCheckChainWithoutARowSaySo)
{
    Table()->clearSelection();
    // Qt keeps the current cell apart from the selection, so clearing the selection alone would
    // leave a current row.
    Table()->setCurrentIndex(QModelIndex());
    for (QPushButton* button : {Page().DetailsButton(), Page().ChainButton()}) {
        ModalAnswers answers;
        answers.Press(QMessageBox::Ok);
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(answers.Boxes().size(), 1u) << button->text().toStdString();
        EXPECT_TRUE(answers.Boxes()[0].text.contains("No certificate is selected")) << answers.Boxes()[0].text.toStdString();
        EXPECT_TRUE(m_window->findChildren<InspectionDialog*>().isEmpty());
    }
}

// Escape on the Certificates page asks before the window closes, No by default; an Escape
// for the details just closed, and a second Escape at the question, leave it open.
TEST_F(CertificatesKeyboardTest, EscapeAsksBeforeTheWindowCloses)
{
    // Yes has to be the last row, because it closes the window that the other rows still need.
    const struct {
        const char* answer;
        std::function<void(QWidget*)> answering;
        bool closed;
    } rows[] = {
        {"Escape", [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }, false},
        {"No", [](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::No)->click(); }, false},
        {"Yes", [](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); }, true},
    };
    for (const auto& row : rows) {
        Table()->setCurrentCell(0, 0);
        QTest::keyClick(Table(), Qt::Key_Return);
        ASSERT_EQ(ShownDetails().size(), 1) << row.answer;
        // Dialogs closed in earlier rows may still be children; the newest child comes last, so
        // back() is the one just opened.
        QTest::keyClick(m_window->findChildren<InspectionDialog*>().back(), Qt::Key_Escape);
        ASSERT_TRUE(ShownDetails().isEmpty()) << row.answer;

        QMessageBox::StandardButton proposed = QMessageBox::NoButton;
        ModalAnswers answers;
        answers.Queue([&row, &proposed](QWidget* box) {
            // The default button is read before answering, while the box is still open. If no
            // question comes, proposed stays NoButton and the check below fails.
            proposed = qobject_cast<QMessageBox*>(box)->standardButton(qobject_cast<QMessageBox*>(box)->defaultButton());
            row.answering(box);
        });
        QTest::keyClick(Table(), Qt::Key_Escape);
        EXPECT_TRUE(answers.AllAnswered()) << row.answer;
        EXPECT_EQ(proposed, QMessageBox::No) << row.answer;
        EXPECT_EQ(m_window->isVisible(), !row.closed) << row.answer;
    }
}

} // namespace
