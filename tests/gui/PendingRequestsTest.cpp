/*
 * Tests how an operator approves or declines a request that the online service has put on hold.
 * The window and a CertificateService work on the same folder, so the register on disk is what
 * connects them: SetUp lets the window create a terminal's request, hands it to the service and
 * then opens the Certificates page. The tests press the page's buttons from the keyboard, answer
 * the dialogs through ModalAnswers and judge the outcome by the page, the register read anew and
 * the certificate file.
 */
#include <QApplication>
#include <QGroupBox>
#include <QInputDialog>
#include <QTableWidget>

#include <filesystem>

#include "bytes/ByteString.h"
#include "bytes/NullStream.h"
#include "codec/CVReqCert.h"
#include "files/FileLimits.h"
#include "files/WholeFile.h"
#include "gui/ModalAnswers.h"
#include "gui/RegisterForm.h"
#include "gui/SheetWindowFixture.h"
#include "online/CertificateService.h"
#include "online/FolderAccess.h"
#include "online/ServicePolicy.h"

namespace {

// A hierarchy with a DV whose DV service holds a terminal's initial request that waits for
// an operator; the window shows it on the Certificates page.
class PendingRequestsTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        SheetWindowTest::SetUp();
        IssueCvcaAndDvThenShowTheRegister();
        ClickTab(IsTab);
        m_platform.AnswerFile(m_directory / "ISWAIT");
        Click(IsTab, IDC_IS_REQUEST);
        ByteString request;
        // The window adds _Req.cvcert to the name it was given. A Fault that converts to true
        // means the read failed.
        const Fault unread = ReadWholeFileFault(m_directory / "ISWAIT_Req.cvcert", FileLimit::Certificate, request);
        ASSERT_FALSE(unread) << unread.Reason();
        NullStream trace;
        CCVReqCert decoded(trace);
        decoded.Decode(request);
        // The mnemonic below is what lies between the two country letters and the trailing digits.
        // For DETERM00001 the last non-digit is at index 5, so substr(2, 4) gives TERM.
        m_chr = decoded.GetCHR();
        // The country, the mnemonic and the serial number's digits.
        const std::string mnemonic = m_chr.substr(2, m_chr.find_last_not_of("0123456789") - 1);

        FolderAccess folder(m_directory.Path(), 0);
        // The policy names the caller cn=t, the same "t" that is passed to Answer below. Its first
        // rule leaves the mnemonic's requests to an operator, and its second permits the callback
        // address used in the call.
        CertificateService service(
            folder, ServicePolicy::Parse("approve dv cn=t " + mnemonic + "\ncallback dv cn=t https://127.0.0.1\n", "p"),
            [](const std::string&) {});
        service.CallBackWith({"unused.pem", "unused.key", "unused-ca.pem"});
        const SoapCall call{"RequestCertificate", true, "m1", "https://127.0.0.1:9/dv", request.ToText()};
        const ServiceReply reply = service.Answer(ServiceKind::DV, SoapCallEnvelope(ServiceKind::DV, call), {"t", "ff"});
        // The reply only acknowledges reception; the certificate is still to come, and that is the
        // state the tests start from.
        ASSERT_NE(reply.body.find("ok_reception_ack"), std::string::npos) << reply.body;
        // The Certificates page is opened only after the service has written to the folder, so
        // that it shows the waiting request.
        ClickTab(DvTab);
        ClickTab(SheetWindow::CertificatesTab);
    }

    // The button pressed from the keyboard: focused, then Space.
    void PressByKeyboard(QPushButton* button)
    {
        // Qt reports a focus widget only for an active window, hence the wait before the focus is
        // set and checked. A failed assertion here leaves this helper, not the calling test.
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        button->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Space);
    }
    RegisterForm& Page() const { return m_window->Certificates(); }
    std::vector<AsyncExchange> Exchanges() const
    {
        // Reads the file on each call, so the tests see what was stored and not what the page
        // remembers.
        return AsyncRecords::Read(Register::Load(m_directory / Register::FileName));
    }
    bool Listed(const std::string& chr) const
    {
        // Looks at the table of issued certificates, not at the pending one.
        return !Page().Table()->findItems(QString::fromStdString(chr), Qt::MatchExactly).isEmpty();
    }

    // The holder reference from the decoded request; it identifies the table row and names the
    // certificate file.
    std::string m_chr;
};

TEST_F(PendingRequestsTest, ListsTheWaitingRequestWithItsChecks)
{
    ASSERT_TRUE(Page().PendingGroup()->isVisible());
    QTableWidget* table = Page().PendingTable();
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, 1)->text().toStdString(), m_chr);
    EXPECT_EQ(table->item(0, 2)->text(), "DV service");
    EXPECT_TRUE(table->item(0, 3)->text().contains("waits for an operator")) << table->item(0, 3)->text().toStdString();
    EXPECT_FALSE(Listed(m_chr));
}

TEST_F(PendingRequestsTest, ApproveIssuesTheSelectedRequestOnce)
{
    ModalAnswers answers;
    // Without a selection the operator is told to select one.
    Page().PendingTable()->clearSelection();
    answers.Press(QMessageBox::Ok);
    PressByKeyboard(Page().ApproveButton());
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_TRUE(Exchanges().front().state == AsyncExchange::State::Pending);

    // No further answer is queued, so approval must go through without a dialog: one that opened
    // would be reported as unexpected.
    Page().PendingTable()->selectRow(0);
    PressByKeyboard(Page().ApproveButton());
    EXPECT_TRUE(Listed(m_chr));
    EXPECT_FALSE(Page().PendingGroup()->isVisible());
    const std::vector<AsyncExchange> exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_TRUE(exchanges.front().state == AsyncExchange::State::Approved);
    EXPECT_TRUE(exchanges.front().Outstanding()) << "the callback waits for the service";
    EXPECT_TRUE(std::filesystem::exists(m_directory / (m_chr + ".cvcert")));
    EXPECT_FALSE(Register::Load(m_directory / Register::FileName).VerifyAudit());
}

TEST_F(PendingRequestsTest, DeclineRecordsTheReasonGiven)
{
    ModalAnswers answers;
    // The reason is entered before accept, which closes the dialog and hands the text to the page.
    answers.Queue([](QWidget* widget) {
        auto* dialog = qobject_cast<QInputDialog*>(widget);
        ASSERT_NE(dialog, nullptr) << "expected the question why";
        dialog->setTextValue("unknown terminal");
        dialog->accept();
    });
    Page().PendingTable()->selectRow(0);
    PressByKeyboard(Page().DeclineButton());
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_FALSE(Page().PendingGroup()->isVisible());
    const std::vector<AsyncExchange> exchanges = Exchanges();
    ASSERT_EQ(exchanges.size(), 1u);
    EXPECT_TRUE(exchanges.front().state == AsyncExchange::State::Declined);
    // rfind with position 0 can match only at the start, so this tests the prefix and leaves open
    // which operator's name follows.
    EXPECT_EQ(exchanges.front().decision.rfind("unknown terminal (by ", 0), 0u) << exchanges.front().decision;
    EXPECT_FALSE(Listed(m_chr));
    EXPECT_FALSE(std::filesystem::exists(m_directory / (m_chr + ".cvcert")));
}

} // namespace
