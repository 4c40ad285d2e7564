#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "bytes/NullStream.h"
#include "codec/CVReqCert.h"
#include "online/RequestSending.h"
#include "online/SoapMessage.h"
#include "online/TlsService.h"
#include "support/CertificateHierarchy.h"
#include "support/FileContent.h"

namespace {

// A stand-in for a CVCA service on loopback that answers every RequestCertificate as the
// test says, over mutual TLS with throwaway OpenSSL material; and a request of the
// hierarchy's terminal (DEIS000001) in a file.
class RequestSendingTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string identity = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 ";
        const std::string made = "cd '" + m_folder.Path() + "' && " + identity +
                                 "-keyout ca.key -out ca.pem -subj /CN=ca && " + identity +
                                 "-keyout server.key -out server.pem -subj /CN=localhost -CA ca.pem -CAkey ca.key "
                                 "-addext subjectAltName=IP:127.0.0.1 && " +
                                 identity + "-keyout client.key -out client.pem -subj /CN=client -CA ca.pem -CAkey ca.key";
        ASSERT_EQ(std::system(("(" + made + ") >/dev/null 2>&1").c_str()), 0);
        m_tls = {m_folder / "server.pem", m_folder / "server.key", m_folder / "ca.pem"};

        NullStream trace;
        CCVReqCert request(trace);
        request.SetProfileIdentifier(0);
        request.SetCHR(m_hierarchy.terminalFields.chr);
        request.PublicKey().SetAlgorithm(SignatureAlgorithm::EcdsaSha256);
        ASSERT_TRUE(request.PublicKey().LoadPublicKeyFile(m_hierarchy.terminalKey.publicKey));
        request.SigningKey().SetAlgorithm(SignatureAlgorithm::EcdsaSha256);
        ASSERT_TRUE(request.SigningKey().LoadPrivateKeyFile(m_hierarchy.terminalKey.privateKey));
        WriteText(m_request, request.Encode(false).ToText());
    }

    // Sends the request to a service that answers returnCode with certificates.
    void SendTo(const std::string& returnCode, const std::vector<std::string>& certificates, bool overwrite = false)
    {
        TlsService service(
            m_tls,
            [&](ServiceKind kind, const std::string&, const ClientIdentity&) {
                return ServiceReply{200, SoapResult(kind, "RequestCertificate", returnCode, certificates)};
            },
            [](const std::string&) {});
        const int port = service.Bind("127.0.0.1", 0);
        std::atomic<bool> ended{false};
        std::thread serving([&] {
            service.Serve();
            ended = true;
        });
        // The listener takes a stop only once it runs.
        while (!service.Running() && !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_url = "https://127.0.0.1:" + std::to_string(port) + "/cvca";
        const ServiceAddress address{m_url, {m_folder / "client.pem", m_folder / "client.key", m_folder / "ca.pem"}, {}};
        try {
            RequestSending(address).Send(m_request, m_certificate, overwrite, [](const std::string&) {});
        } catch (...) {
            service.Stop();
            serving.join();
            throw;
        }
        service.Stop();
        serving.join();
    }

    TemporaryDirectory m_folder;
    RandomGenerator m_random;
    CertificateHierarchy m_hierarchy{m_random, m_folder, SignatureAlgorithm::EcdsaSha256};
    TlsFiles m_tls;
    const std::string m_request = m_folder / "IS_Req.cvcert";
    const std::string m_certificate = m_folder / "IS.cvcert";
    std::string m_url;
};

// What the service answers decides: only one certificate, of the request's holder, under
// ok_cert_available is written; every other answer is refused with a reason that names it,
// and no file is written.
TEST_F(RequestSendingTest, WritesOnlyACertificateOfTheRequestsHolder)
{
    const std::string terminal = m_hierarchy.terminal.ToText();
    const std::string dv = m_hierarchy.dv.ToText();
    const struct {
        const char* returnCode;
        std::vector<std::string> certificates;
        const char* reason; // after the URL; empty: written
    } cases[] = {
        {"ok_cert_available", {terminal}, ""},
        {"ok_cert_available", {dv}, " answered with a certificate of DEDV000001, not of DEIS000001."},
        {"ok_cert_available", {terminal, dv}, " answered ok_cert_available."},
        {"failure_request_not_accepted", {}, " answered failure_request_not_accepted."},
        {"ok_reception_ack", {}, " answered ok_reception_ack."},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(m_certificate);
        std::string reason;
        try {
            SendTo(c.returnCode, c.certificates);
        } catch (const std::exception& failure) {
            reason = failure.what();
        }
        const std::string expected = *c.reason ? m_url + c.reason : "";
        EXPECT_EQ(reason, expected) << c.returnCode;
        EXPECT_EQ(std::filesystem::exists(m_certificate), !*c.reason) << c.returnCode;
    }
}

// An existing certificate file is written over only when asked to.
TEST_F(RequestSendingTest, AnExistingCertificateIsKeptUnlessToBeWrittenOver)
{
    WriteText(m_certificate, "kept");
    EXPECT_THROW(SendTo("ok_cert_available", {m_hierarchy.terminal.ToText()}), ExistingFileError);
    EXPECT_EQ(ReadText(m_certificate), "kept");
    SendTo("ok_cert_available", {m_hierarchy.terminal.ToText()}, true);
    EXPECT_EQ(ReadText(m_certificate), m_hierarchy.terminal.ToText());
}

} // namespace
