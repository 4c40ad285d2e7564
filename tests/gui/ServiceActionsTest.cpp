#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <cstdlib>
#include <filesystem>

#include "config/Register.h"
#include "gui/InspectionDialog.h"
#include "gui/RegisterForm.h"
#include "gui/ServiceDialog.h"
#include "ModalAnswers.h"
#include "RunningService.h"
#include "SheetWindowFixture.h"
#include "support/FileContent.h"

namespace {

// The window's folder holds the trust point of a CVCA folder beside it (imported, without
// its key); that folder's CVCA service runs, and the DV page's "Send request to service..."
// goes there over mutual TLS with throwaway OpenSSL material.
class ServiceActionsTest : public SheetWindowTest {
protected:
    void SetUp() override
    {
        // The window's remembered settings go to the test's folder, not the user's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(m_service / "config"));
        QSettings().clear();
        const std::string tls = m_service.Path();
        Run("cd '" + tls + "' && " + Identity("ca", "Kestrum Test CA", "") +
            " && " + Identity("server", "localhost", "-CA ca.pem -CAkey ca.key -addext subjectAltName=IP:127.0.0.1") +
            " && " + Identity("dv-north", "dv-north", "-CA ca.pem -CAkey ca.key") +
            " && printf 'initial cvca cn=dv-north DVNORTH\\n' > policy.conf && mkdir cvca && cd cvca && '" KESTRUM_CLI
            "' cvca generate --algorithm 'ECDSA SHA-256' --key-size 'Brainpool P256R1' --out DECVCA");
        Run("cp '" + m_service / "cvca/DECVCA.cvcert" + "' '" + m_directory.Path() + "' && cd '" + m_directory.Path() +
            "' && '" KESTRUM_CLI "' cvca import-cert \"$PWD/DECVCA.cvcert\"");
        m_running = std::make_unique<RunningService>(m_service / "cvca", tls, m_service / "policy.conf");
        SheetWindowTest::SetUp();
    }

    static std::string Identity(const std::string& name, const std::string& commonName, const std::string& issuer)
    {
        return "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -keyout " + name +
               ".key -out " + name + ".pem -subj '/CN=" + commonName + "' " + issuer;
    }
    static void Run(const std::string& command)
    {
        ASSERT_EQ(std::system(("(" + command + ") >/dev/null 2>&1").c_str()), 0) << command;
    }

    // The next dialog is the service dialog: the URL of path on the running service and the
    // client's files are filled in, then OK.
    void AnswerService(const std::string& path)
    {
        m_answers.Queue([this, path](QWidget* widget) {
            auto* dialog = qobject_cast<ServiceDialog*>(widget);
            ASSERT_NE(dialog, nullptr) << "expected the service dialog";
            dialog->UrlField()->setText(QString::fromStdString(m_running->Origin() + path));
            const char* files[] = {"dv-north.pem", "dv-north.key", "ca.pem"};
            for (int index = 0; index < 3; ++index)
                dialog->FileField(index)->setText(QString::fromStdString(m_service / files[index]));
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    }

    // The DV page proposes mnemonic; its action asks for the service, then the request's file.
    void SendDvRequest(const std::string& mnemonic)
    {
        ClickTab(DvTab);
        Control<QLineEdit>(DvTab, IDC_MNEMONIC)->setText(QString::fromStdString(mnemonic));
        AnswerService("/cvca");
        m_platform.AnswerFile(m_directory / mnemonic);
        Click(DvTab, IDC_SEND_TO_SERVICE);
        EXPECT_TRUE(m_answers.AllAnswered());
        EXPECT_TRUE(m_platform.AllAnswersUsed());
        // The window took no input while it waited for the service, and takes it again.
        EXPECT_TRUE(m_window->isEnabled());
    }

    std::vector<ImportedFile> Imports() const { return Register::Load(m_sheet->RegisterPath()).Imports(); }

    TemporaryDirectory m_service;
    std::unique_ptr<RunningService> m_running;
    ModalAnswers m_answers;
};

// The request goes to the CVCA service; the DV certificate it answers is written beside the
// request, imported as the page's Import would (the register's import row, the DV of the
// settings), and the service and files are remembered for the next time.
TEST_F(ServiceActionsTest, SendsTheDvRequestAndImportsTheCertificateAnswered)
{
    SendDvRequest("DVNORTH");
    EXPECT_TRUE(m_platform.Messages().empty()) << m_platform.Messages().front().text;
    const std::string certificate = m_directory / "DVNORTH.cvcert";
    ASSERT_TRUE(std::filesystem::exists(certificate));
    EXPECT_TRUE(std::filesystem::exists(m_directory / "DVNORTH_Req.cvcert"));
    const std::vector<ImportedFile> imports = Imports();
    ASSERT_EQ(imports.size(), 2u);
    EXPECT_EQ(imports.back().kind, "certificate");
    EXPECT_EQ(imports.back().chr, "DEDVNORTH1");
    EXPECT_EQ(imports.back().path, certificate);
    EXPECT_EQ(SavedState().DV.CertificateFile, certificate);
    // The request is in the register as written here, as the page's Generate request leaves it.
    const std::vector<ReceivedRequest> requests = Register::Load(m_sheet->RegisterPath()).Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().chr, "DEDVNORTH1");
    EXPECT_EQ(requests.front().decision, RequestDecision::Written);
    EXPECT_NE(m_window->Status()->text().toStdString().find("DVNORTH.cvcert"), std::string::npos);

    QSettings remembered;
    EXPECT_EQ(remembered.value("service/cvcaUrl").toString().toStdString(), m_running->Origin() + "/cvca");
    EXPECT_EQ(remembered.value("service/clientKey").toString().toStdString(), m_service / "dv-north.key");
}

// A holder outside the service's policy: the message names the return code, and of the
// action only the request is written; no certificate, no import.
TEST_F(ServiceActionsTest, AServiceThatRefusesIsShownAndNothingIsImported)
{
    SendDvRequest("DVSOUTH");
    ASSERT_EQ(m_platform.Messages().size(), 1u);
    const std::string& message = m_platform.Messages().front().text;
    EXPECT_NE(message.find("failure_request_not_accepted"), std::string::npos) << message;
    EXPECT_NE(message.find("DVSOUTH_Req.cvcert"), std::string::npos) << message;
    EXPECT_NE(m_window->Status()->text().toStdString().find("DVSOUTH_Req.cvcert"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_directory / "DVSOUTH.cvcert"));
    // The trust point's import alone.
    ASSERT_EQ(Imports().size(), 1u);
    EXPECT_EQ(Imports().front().chr, "DECVCATEST1");
    EXPECT_TRUE(SavedState().DV.CertificateFile.empty());
}

// The dialog offers what was given last; Cancel writes nothing at all: no request, no key,
// no settings, no register.
TEST_F(ServiceActionsTest, CancelledDialogWritesNothing)
{
    QSettings().setValue("service/cvcaUrl", "https://cvca.example:8443/cvca");
    QSettings().setValue("service/caCertificates", "/etc/peers.pem");
    ClickTab(DvTab);
    const std::vector<std::string> before = m_directory.Entries();
    m_answers.Queue([](QWidget* widget) {
        auto* dialog = qobject_cast<ServiceDialog*>(widget);
        ASSERT_NE(dialog, nullptr) << "expected the service dialog";
        EXPECT_EQ(dialog->UrlField()->text(), "https://cvca.example:8443/cvca");
        EXPECT_EQ(dialog->FileField(2)->text(), "/etc/peers.pem");
        // Not every field is filled: OK waits.
        EXPECT_FALSE(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled());
        dialog->reject();
    });
    Click(DvTab, IDC_SEND_TO_SERVICE);
    EXPECT_TRUE(m_answers.AllAnswered());
    EXPECT_EQ(m_directory.Entries(), before);
    EXPECT_TRUE(m_platform.FileRequests().empty());
    EXPECT_TRUE(m_platform.Messages().empty());
}

// The Certificates page's "Fetch CA certificates..." writes the service's trust point into
// the folder under its holder reference and shows its chain checked.
TEST_F(ServiceActionsTest, FetchesTheCaCertificatesIntoTheFolder)
{
    ClickTab(SheetWindow::CertificatesTab);
    AnswerService("/cvca");
    QTest::mouseClick(m_window->Certificates().FetchButton(), Qt::LeftButton);
    EXPECT_TRUE(m_answers.AllAnswered());
    EXPECT_TRUE(m_platform.Messages().empty()) << m_platform.Messages().front().text;
    const std::string fetched = m_directory / "DECVCATEST1.cvcert";
    ASSERT_TRUE(std::filesystem::exists(fetched));
    EXPECT_EQ(ReadText(fetched), ReadText(m_directory / "DECVCA.cvcert"));
    auto* chain = m_window->findChild<InspectionDialog*>();
    ASSERT_NE(chain, nullptr);
    EXPECT_TRUE(chain->isVisible());
}

} // namespace
