/*
 * Runs the issuing procedures against a scripted operator and real files in a temporary folder,
 * then checks what was returned, asked, shown and written. The fixture first issues a CVCA whose
 * key and validity the orders built by its helpers rely on. A test queues the operator's answers
 * in the order the procedure will ask for them, runs it, and compares the recorded dialogs and
 * messages with the outcome. Callbacks collect what was handed on as issued, and the written files
 * are read back and decoded to check their content. Because the CVCA goes through the same helper,
 * its records come first and the tests' counts and indices allow for it.
 */
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "ScriptedPlatform.h"
#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"
#include "codec/CVCert.h"
#include "codec/CVHolderAuth.h"
#include "codec/CVReqCert.h"
#include "bytes/NullStream.h"
#include "files/FileTransaction.h"
#include "issuing/display/DisplayDate.h"
#include "issuing/procedures/FileDialogs.h"
#include "issuing/procedures/CertificateFromRequest.h"
#include "issuing/procedures/CertificateImport.h"
#include "issuing/procedures/GenerateCertificate.h"
#include "issuing/procedures/GenerateRequest.h"
#include "issuing/procedures/PrivateKeyImport.h"
#include "issuing/register/RegisterRecords.h"
#include "keys/Catalogue.h"
#include "keys/RandomGenerator.h"
#include "keys/TokenKeys.h"

// The procedures on their own, as the DV and IS pages run them: a CVCA, a DV under it,
// requests and certificates issued from them.
namespace {

// Shared by the CVCA, the DV orders, the requests and the trust point a request is compared with,
// so the key types match unless a test changes one of them.
const char* const Curve = "Brainpool P256R1";

// Fixture that keeps the operator, the folder and the collected results of one test. Helpers
// return fresh orders, so a test can alter one field without touching the next order.
class ProcedureTest : public ::testing::Test {
protected:
    // Leaves one entry in m_committed and m_issued and one file dialog on record before the test
    // body starts. A fatal failure here keeps the body from running, so tests may rely on
    // m_cvcaKey.
    void SetUp() override
    {
        // Read once, so the dates of the orders are offsets from the same second, however long the
        // test runs.
        m_now = std::time(nullptr);
        // The 365 days must enclose the validities used below, which end after 90 and 60 days; an
        // order reaching past this window is stopped.
        m_cvca = {m_now, m_now + 365 * SecondsPerDay};
        GenerateOrder order;
        order.kind = IssueKind::CVCA;
        order.country = "DE";
        order.mnemonic = "CVCA";
        order.serial = 1;
        order.validity = m_cvca;
        order.role = RoleCVCA;
        order.rights = RightBit(0) | RightBit(1);
        order.keyAlgorithm = SignatureAlgorithm::EcdsaSha256;
        order.keySize = Curve;
        order.withDomainParameters = true;
        ASSERT_EQ(Generate(order, "DECVCA1"), Outcome::Completed);
        // The operator's answer is a base name to which the procedure adds the extensions: DECVCA1
        // gives DECVCA1.pkcs8 and DECVCA1.cvcert.
        m_cvcaKey = m_dir / "DECVCA1.pkcs8";
    }

    // Queues the base name as the answer to the save dialog, then runs the procedure. Use it when
    // the run is expected to reach that dialog; tests of earlier stops call RunGenerate
    // themselves.
    Outcome Generate(const GenerateOrder& order, const std::string& base)
    {
        m_ui.AnswerFile(m_dir / base);
        return RunGenerate(m_ui, m_random, NewTransaction(), order, [this](const Issued& issued) { Committed(issued); });
    }

    // A DV certificate DEDVTEST<serial> signed by the CVCA key.
    GenerateOrder DvOrder(std::uint32_t serial)
    {
        // issuerCertificateFile stays unset here; tests that want the issuer key compared with its
        // certificate set it themselves.
        GenerateOrder order;
        order.kind = IssueKind::DV;
        order.country = "DE";
        order.mnemonic = "DVTEST";
        order.serial = serial;
        // Starts one second after the CVCA and ends long before it, so the order lies inside
        // issuerValidity at both ends.
        order.validity = {m_now + 1, m_now + 90 * SecondsPerDay};
        order.role = RoleDomesticDV;
        order.rights = RightBit(0);
        order.keyAlgorithm = SignatureAlgorithm::EcdsaSha256;
        order.keySize = Curve;
        order.car = "DECVCA1";
        order.issuerValidity = m_cvca;
        order.issuerAlgorithm = SignatureAlgorithm::EcdsaSha256;
        order.issuerPrivateKeyFile = m_cvcaKey;
        return order;
    }

    // An empty previousKey gives a plain request. With a key, the request gets an outer signature
    // made with it, and the outer CAR names the holder one serial earlier.
    RequestOrder DvRequest(std::uint32_t serial, const std::string& previousKey)
    {
        RequestOrder order;
        order.kind = IssueKind::DV;
        order.country = "DE";
        order.mnemonic = "DVTEST";
        order.serial = serial;
        order.keyAlgorithm = SignatureAlgorithm::EcdsaSha256;
        order.keySize = Curve;
        order.previousPrivateKeyFile = previousKey;
        // Serial 2 names DEDVTEST1. Serial 1 would name DEDVTEST0, but the tests pair it with an
        // empty key, and the plain request then carries no outer CAR. Serial 0 would wrap round to
        // 4294967295.
        order.previousHolderReference = "DEDVTEST" + std::to_string(serial - 1);
        return order;
    }

    // The request file gets _Req.cvcert after the base name, whoever the holder is: base "plain"
    // gives plain_Req.cvcert and plain.pkcs8.
    Outcome Request(const RequestOrder& order, const std::string& base)
    {
        m_ui.AnswerFile(m_dir / base);
        return RunRequest(m_ui, m_random, NewTransaction(), order, [this](const Issued& issued) { Committed(issued); });
    }

    // Role and rights differ from those of DvOrder (foreign instead of domestic DV, bit 1 instead
    // of bit 0), so a check of the issued certificate shows that they come from this order.
    FromRequestOrder FromRequest()
    {
        FromRequestOrder order;
        order.previousCertificateTitle = "Open previous DV certificate";
        order.trustPointAlgorithm = SignatureAlgorithm::EcdsaSha256;
        order.trustPointKeySize = Curve;
        order.car = "DECVCA1";
        order.role = RoleForeignDV;
        order.rights = RightBit(1);
        order.validity = {m_now + 1, m_now + 60 * SecondsPerDay};
        order.issuerAlgorithm = SignatureAlgorithm::EcdsaSha256;
        order.issuerPrivateKeyFile = m_cvcaKey;
        return order;
    }

    // Queues no answers itself. The caller provides them in this order: the request, the previous
    // certificate if the request has an outer signature, Yes or No, and the name to save under. A
    // run that ends early needs fewer.
    Outcome IssueFromRequest(const FromRequestOrder& order)
    {
        return RunCertificateFromRequest(
            m_ui, NewTransaction(), order, [this](const ReceivedRequest& request) { m_checked.push_back(request.decision); },
            [this](const CCVCert& certificate, const Issued& issued) {
                // This path bypasses Committed: a certificate from a request adds to m_takenOver
                // and m_issued, while m_committed does not grow.
                m_takenOver.push_back(certificate.GetCHR());
                m_issued.push_back(issued);
            });
    }

    // Receives the results of Generate and Request. Both lists grow together here, and the CVCA of
    // SetUp is entry 0 in each.
    void Committed(const Issued& issued)
    {
        m_committed.push_back(issued.files);
        m_issued.push_back(issued);
    }

    std::int64_t m_now = 0;
    // Serves twice: as the validity of the CVCA itself and as the issuerValidity that DV orders
    // are measured against.
    Validity m_cvca;
    // A fresh transaction for each operation, its journal in the test's folder.
    FileTransaction& NewTransaction()
    {
        // The reference returned is good until the next call, which replaces the object, so a test
        // must not keep it across operations.
        m_transaction = std::make_unique<FileTransaction>(m_dir / "halvern.journal");
        return *m_transaction;
    }

    // Declared before the transaction so that it is destroyed after it: members go in reverse
    // order, and the journal lies in this folder.
    TemporaryDirectory m_dir;
    // Owned here because the procedures take the transaction by reference; it stays alive after
    // the run until the next operation or the end of the test.
    std::unique_ptr<FileTransaction> m_transaction;
    // Messages, questions and file dialogs add up over the runs of a test until ClearRecords, so
    // expected counts include earlier runs.
    ScriptedPlatform m_ui;
    RandomGenerator m_random;
    // Empty until SetUp has issued the CVCA.
    std::string m_cvcaKey;
    // The files of generated certificates and of requests, in order; certificates issued from
    // requests are not in it.
    std::vector<IssueFiles> m_committed;
    // What each procedure handed on as issued, in order.
    std::vector<Issued> m_issued;
    // Holder references of the certificates issued from requests; it stays empty when a request is
    // declined or refused.
    std::vector<std::string> m_takenOver;
    // The decisions the procedure reported, in order.
    std::vector<std::string> m_checked;
    // Passed to the constructor of each CCVCert and CCVReqCert that the tests decode into.
    NullStream m_trace;
};

// Pins the message number for each kind. 141, the one for a DV, turns up again below when a DV
// certificate or request fails.
TEST(ProcedureTexts, FailureMessages)
{
    EXPECT_EQ(GenerateFailureMessage(IssueKind::CVCA), 143);
    EXPECT_EQ(GenerateFailureMessage(IssueKind::Link), 142);
    EXPECT_EQ(GenerateFailureMessage(IssueKind::DV), 141);
    EXPECT_EQ(GenerateFailureMessage(IssueKind::IS), 144);
}

TEST_F(ProcedureTest, DvCertificateUnderTheTrustPoint)
{
    ASSERT_EQ(Generate(DvOrder(1), "DEDVTEST1"), Outcome::Completed);
    // The CVCA of SetUp and the DV just issued.
    ASSERT_EQ(m_committed.size(), 2u);
    EXPECT_EQ(m_committed[1].privateKey, m_dir / "DEDVTEST1.pkcs8");

    CCVCert cvca(m_trace);
    // Both certificates are read back from disk, so the checks below cover the bytes written and
    // not the objects in memory.
    cvca.Decode(ReadBytes(m_dir / "DECVCA1.cvcert"));
    CCVCert dv(m_trace);
    dv.Decode(ReadBytes(m_dir / "DEDVTEST1.cvcert"));
    EXPECT_EQ(dv.GetCAR(), "DECVCA1");
    EXPECT_EQ(dv.GetCHR(), "DEDVTEST1");
    EXPECT_EQ(dv.HolderAuth().GetRole(), RoleDomesticDV);
    // DvOrder does not ask for domain parameters, while the CVCA order does.
    EXPECT_FALSE(dv.PublicKey().GetWithDomainParameters());
    EXPECT_TRUE(dv.Verify(cvca));
}

// The callbacks fail the test if they are called, which shows that a stopped or failed run hands
// nothing on.
TEST_F(ProcedureTest, IssuingWithoutIssuerKeyOrOutsideTheIssuerStops)
{
    GenerateOrder order = DvOrder(1);
    order.issuerPrivateKeyFile.clear();
    EXPECT_EQ(RunGenerate(m_ui, m_random, NewTransaction(), order, [](const Issued&) { FAIL(); }), Outcome::Stopped);
    order = DvOrder(1);
    // One second beyond the issuer's expiry is already too long.
    order.validity.expiry = m_cvca.expiry + 1;
    EXPECT_EQ(RunGenerate(m_ui, m_random, NewTransaction(), order, [](const Issued&) { FAIL(); }), Outcome::Stopped);
    // The ids of both runs: 140 for the missing issuer key, then 134 for the validity outside the
    // issuer's.
    EXPECT_EQ(m_ui.MessageIds(), (std::vector<int>{140, 134}));

    // No issuer algorithm: the DV failure message, no file.
    order = DvOrder(1);
    order.issuerAlgorithm = SignatureAlgorithm::None;
    EXPECT_EQ(RunGenerate(m_ui, m_random, NewTransaction(), order, [](const Issued&) { FAIL(); }), Outcome::Failed);
    EXPECT_EQ(m_ui.MessageIds().back(), 141);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "DEDVTEST1.pkcs8"));
}

TEST_F(ProcedureTest, ACertificateThatCannotBeWrittenIsAFailure)
{
    // The certificate path is taken by a directory: no file is written (the keys neither),
    // and the message, headed by what failed rather than by a parameter hint, names the
    // path and the cause. The commit staged its results; the sheet takes them back when
    // the operation fails.
    std::filesystem::create_directory(m_dir / "DEDVTEST1.cvcert");
    // Something already exists at the certificate path, so the overwrite question has to be
    // answered Yes for the run to get as far as writing.
    m_ui.AnswerOverwrite(true);
    EXPECT_EQ(Generate(DvOrder(1), "DEDVTEST1"), Outcome::Failed);
    // Id 0 marks a message that comes as ready text and not by number, which is why the text
    // itself is examined next.
    EXPECT_EQ(m_ui.MessageIds(), std::vector<int>{0});
    EXPECT_EQ(m_ui.Messages()[0].text.find("The files could not be written.\n"), 0u) << m_ui.Messages()[0].text;
    EXPECT_NE(m_ui.Messages()[0].text.find(m_dir / "DEDVTEST1.cvcert: Is a directory"), std::string::npos);
    // The key must not remain without its certificate, and no journal may be left behind once the
    // failed write has been undone.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "DEDVTEST1.pkcs8"));
    EXPECT_FALSE(std::filesystem::exists(m_dir / "halvern.journal"));
}

TEST_F(ProcedureTest, RequestsArePlainFirstThenAuthenticatedByThePreviousKey)
{
    ASSERT_EQ(Request(DvRequest(1, ""), "DEDVTEST1"), Outcome::Completed);
    EXPECT_EQ(m_committed.back().output, m_dir / "DEDVTEST1_Req.cvcert");
    CCVReqCert plain(m_trace);
    plain.Decode(ReadBytes(m_dir / "DEDVTEST1_Req.cvcert"));
    EXPECT_EQ(plain.GetCHR(), "DEDVTEST1");
    // Without a previous key there is nothing to authenticate the request, so the outer CAR is
    // empty.
    EXPECT_TRUE(plain.GetOuterCAR().empty());

    // Depends on the key file written by the first request: it signs the second one, whose outer
    // CAR is therefore DEDVTEST1.
    ASSERT_EQ(Request(DvRequest(2, m_dir / "DEDVTEST1.pkcs8"), "DEDVTEST2"), Outcome::Completed);
    CCVReqCert authenticated(m_trace);
    authenticated.Decode(ReadBytes(m_dir / "DEDVTEST2_Req.cvcert"));
    EXPECT_EQ(authenticated.GetCHR(), "DEDVTEST2");
    EXPECT_EQ(authenticated.GetOuterCAR(), "DEDVTEST1");
    EXPECT_FALSE(authenticated.GetOuterSignature().empty());

    // Onto the files of the first request: kept when the operator says No.
    const ByteString firstKey = ReadBytes(m_dir / "DEDVTEST1.pkcs8");
    m_ui.AnswerOverwrite(false);
    EXPECT_EQ(Request(DvRequest(1, ""), "DEDVTEST1"), Outcome::Stopped);
    // One question lists the three files together, so a single No covers the keys and the request
    // alike.
    EXPECT_EQ(m_ui.OverwriteQuestions().back(),
              (std::vector<std::string>{m_dir / "DEDVTEST1.pkcs8", m_dir / "DEDVTEST1.pub",
                                        m_dir / "DEDVTEST1_Req.cvcert"}));
    // The same bytes as before show that the newly made key did not replace the first one.
    EXPECT_EQ(ReadBytes(m_dir / "DEDVTEST1.pkcs8"), firstKey);

    // A previous key that is no key: the request fails with the page's message.
    const std::string notAKey = m_dir / "broken.pkcs8";
    std::ofstream(notAKey) << "no key";
    EXPECT_EQ(Request(DvRequest(3, notAKey), "DEDVTEST3"), Outcome::Failed);
    // 141 is the single message of the whole test, so the declined overwrite before it was silent.
    EXPECT_EQ(m_ui.MessageIds(), std::vector<int>{141});
    EXPECT_FALSE(std::filesystem::exists(m_dir / "DEDVTEST3_Req.cvcert"));
}

TEST_F(ProcedureTest, ACertificateFromAnAuthenticatedRequest)
{
    ASSERT_EQ(Generate(DvOrder(1), "DEDVTEST1"), Outcome::Completed);
    ASSERT_EQ(Request(DvRequest(2, m_dir / "DEDVTEST1.pkcs8"), "DEDVTEST2"), Outcome::Completed);

    // Answers are used up in this order: the request, the certificate of the previous holder, Yes
    // to the question, and the file to save.
    m_ui.AnswerFile(m_dir / "DEDVTEST2_Req.cvcert");
    m_ui.AnswerFile(m_dir / "DEDVTEST1.cvcert");
    m_ui.AnswerYesNo(true);
    m_ui.AnswerFile(m_dir / "issued.cvcert");
    ASSERT_EQ(IssueFromRequest(FromRequest()), Outcome::Completed);
    EXPECT_TRUE(m_ui.Messages().empty());

    const std::vector<FileDialogRequest>& dialogs = m_ui.FileRequests();
    ASSERT_EQ(dialogs.size(), 6u); // CVCA, DV, request, then the three of this run
    // Dialogs 0 to 2 belong to the CVCA, the DV and the request, so this run begins at index 3.
    EXPECT_EQ(dialogs[3].filter, RequestFilter);
    EXPECT_EQ(dialogs[4].title, "Open previous DV certificate");
    EXPECT_TRUE(dialogs[4].previousCertificate);
    // The suggested name follows the request's outer CAR, DEDVTEST1, while the save dialog below
    // suggests the name of the request's own holder, DEDVTEST2.
    EXPECT_EQ(dialogs[4].initialName, "DEDVTEST1.cvcert");
    EXPECT_EQ(dialogs[5].initialName, "DEDVTEST2.cvcert");
    EXPECT_FALSE(dialogs[5].open);
    EXPECT_TRUE(dialogs[5].overwritePrompt);
    ASSERT_EQ(m_ui.Questions().size(), 1u);
    EXPECT_EQ(m_ui.Questions()[0].caption, "Generate certificate");
    // Both signatures are judged before the operator is asked, and the verdicts are part of the
    // question.
    EXPECT_EQ(m_ui.Questions()[0].text, "Cert: DEDVTEST2\r\nInner Sign::VALID\r\nOuter Sign::VALID\r\n\r\n"
                                        "Shall the certificate to be generated for this request?");
    EXPECT_EQ(m_takenOver, std::vector<std::string>{"DEDVTEST2"});
    EXPECT_EQ(m_checked, std::vector<std::string>{"accepted"});

    CCVCert cvca(m_trace);
    cvca.Decode(ReadBytes(m_dir / "DECVCA1.cvcert"));
    CCVCert issued(m_trace);
    issued.Decode(ReadBytes(m_dir / "issued.cvcert"));
    EXPECT_EQ(issued.GetCAR(), "DECVCA1");
    EXPECT_EQ(issued.GetCHR(), "DEDVTEST2");
    EXPECT_EQ(issued.HolderAuth().GetRole(), RoleForeignDV);
    EXPECT_TRUE(issued.Verify(cvca));
}

TEST_F(ProcedureTest, OuterSignatureStates)
{
    ASSERT_EQ(Generate(DvOrder(1), "DEDVTEST1"), Outcome::Completed);
    // Another holder under the same CVCA, used below as the wrong previous certificate.
    ASSERT_EQ(Generate(DvOrder(5), "DEDVTEST5"), Outcome::Completed);
    ASSERT_EQ(Request(DvRequest(1, ""), "plain"), Outcome::Completed);
    ASSERT_EQ(Request(DvRequest(2, m_dir / "DEDVTEST1.pkcs8"), "outer"), Outcome::Completed);

    // A plain request has none; the operator declines.
    m_ui.AnswerFile(m_dir / "plain_Req.cvcert");
    // No certificate is queued between request and answer, because a request without an outer
    // signature brings up no dialog for the previous one.
    m_ui.AnswerYesNo(false);
    EXPECT_EQ(IssueFromRequest(FromRequest()), Outcome::Declined);
    EXPECT_NE(m_ui.Questions().back().text.find("Outer Sign::N/A"), std::string::npos);

    // The previous certificate not picked.
    m_ui.AnswerFile(m_dir / "outer_Req.cvcert");
    // An empty answer stands for a cancelled dialog. The procedure goes on and asks, with the
    // outer signature given as not checked.
    m_ui.AnswerFile(std::nullopt);
    m_ui.AnswerYesNo(false);
    EXPECT_EQ(IssueFromRequest(FromRequest()), Outcome::Declined);
    EXPECT_NE(m_ui.Questions().back().text.find("Outer Sign::NOT CHECKED"), std::string::npos);

    // A previous certificate of another holder.
    m_ui.AnswerFile(m_dir / "outer_Req.cvcert");
    // The outer CAR names DEDVTEST1, but this certificate is of DEDVTEST5. No Yes or No is queued,
    // since an invalid signature ends the run with a message instead of the question.
    m_ui.AnswerFile(m_dir / "DEDVTEST5.cvcert");
    EXPECT_EQ(IssueFromRequest(FromRequest()), Outcome::Stopped);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_EQ(m_ui.Messages()[0].text, "Inner Sign::VALID\r\nOuter Sign::INVALID");
    EXPECT_TRUE(m_takenOver.empty());
    // A run that returns Stopped on a bad signature is still reported, as refused, whereas the
    // operator's No is reported as declined.
    EXPECT_EQ(m_checked, (std::vector<std::string>{"declined", "declined", "refused"}));
    // Nothing is left over, so the runs asked for exactly as much as was queued.
    EXPECT_TRUE(m_ui.AllAnswersUsed());
}

TEST_F(ProcedureTest, RequestsThatCannotBeIssuedStopWithAMessage)
{
    ASSERT_EQ(Request(DvRequest(1, ""), "plain"), Outcome::Completed);
    const std::string garbage = m_dir / "garbage.cvcert";
    std::ofstream(garbage) << "garbage";

    m_ui.AnswerFile(m_dir / "missing.cvcert");
    EXPECT_EQ(IssueFromRequest(FromRequest()), Outcome::Stopped);
    m_ui.AnswerFile(garbage);
    EXPECT_EQ(IssueFromRequest(FromRequest()), Outcome::Stopped);
    FromRequestOrder rsaTrustPoint = FromRequest();
    // The request holds an EC key, so an RSA trust point cannot match it even though the request
    // itself is sound.
    rsaTrustPoint.trustPointAlgorithm = SignatureAlgorithm::RsaV15Sha256;
    m_ui.AnswerFile(m_dir / "plain_Req.cvcert");
    EXPECT_EQ(IssueFromRequest(rsaTrustPoint), Outcome::Stopped);

    // One message for each of the three runs, in the order they were made.
    ASSERT_EQ(m_ui.Messages().size(), 3u);
    EXPECT_EQ(m_ui.Messages()[0].text, "Can not load the file.\n" + m_dir / "missing.cvcert" + ": No such file or directory");
    EXPECT_EQ(m_ui.Messages()[1].stringId, 0); // the library's English message
    EXPECT_FALSE(m_ui.Messages()[1].text.empty());
    EXPECT_EQ(m_ui.Messages()[2].text, "The key type of Trustpoint doesn't match with the key of the request");
    EXPECT_TRUE(m_takenOver.empty());
}

TEST_F(ProcedureTest, CertificateImportFillsTheHolderFields)
{
    // The two-digit serial checks how the holder reference is split: DEDVTEST12 must come apart as
    // DE, DVTEST and 12.
    ASSERT_EQ(Generate(DvOrder(12), "DEDVTEST12"), Outcome::Completed);
    std::string country;
    std::string mnemonic;
    std::uint32_t serial = 0;
    std::uint8_t digits = 0;
    // Starts with the bit the certificate does not hold, so the check for bit 0 alone shows that
    // the rights are replaced and not added to.
    RightBits rights = RightBit(1);
    std::int64_t effective = 0;
    std::int64_t expiry = 0;
    // Refers to the variables above, which is how the import can fill them although the struct is
    // const.
    const HolderFields fields{country, mnemonic, serial, digits, rights, effective, expiry};
    SignatureAlgorithm algorithm = SignatureAlgorithm::None;
    m_ui.AnswerFile(m_dir / "DEDVTEST12.cvcert");
    // Returning no reason admits the certificate; a returned text refuses it and is shown to the
    // operator.
    const auto admitAll = [](CCVCert&) { return std::optional<std::string>(); };
    EXPECT_TRUE(RunCertificateImport(m_ui, IssueKind::DV, fields, admitAll,
                                     [&](const CCVCert& c, const std::string&) { algorithm = c.PublicKey().GetAlgorithm(); }));
    EXPECT_EQ(country, "DE");
    EXPECT_EQ(mnemonic, "DVTEST");
    EXPECT_EQ(serial, 12u);
    EXPECT_EQ(rights, RightBit(0)) << "data group 3 only";
    // Compared as displayed days, because the certificate keeps whole days while the order counts
    // seconds.
    EXPECT_EQ(FormatDisplayDate(effective), FormatDisplayDate(m_now + 1));
    EXPECT_EQ(FormatDisplayDate(expiry), FormatDisplayDate(m_now + 90 * SecondsPerDay));
    EXPECT_EQ(algorithm, SignatureAlgorithm::EcdsaSha256);

    // A decoding failure shows the decoder's message; a refusal of the page its reason.
    const std::string garbage = m_dir / "garbage.cvcert";
    std::ofstream(garbage) << "garbage";
    m_ui.AnswerFile(garbage);
    EXPECT_FALSE(RunCertificateImport(m_ui, IssueKind::DV, fields, admitAll, [](const CCVCert&, const std::string&) { FAIL(); }));
    m_ui.AnswerFile(m_dir / "DEDVTEST12.cvcert");
    EXPECT_FALSE(RunCertificateImport(
        m_ui, IssueKind::DV, fields, [](CCVCert&) { return std::optional<std::string>("not this one"); },
        [](const CCVCert&, const std::string&) { FAIL(); }));
    ASSERT_EQ(m_ui.Messages().size(), 2u);
    EXPECT_EQ(m_ui.Messages()[0].stringId, 0);
    // The page's reason is turned into a sentence: "not this one" gains a capital letter and a
    // full stop.
    EXPECT_EQ(m_ui.Messages()[1].text, "Not this one.");
}

TEST_F(ProcedureTest, PrivateKeyImportTakesOnlyTheKeyOfTheCertificate)
{
    ASSERT_EQ(Generate(DvOrder(1), "DEDVTEST1"), Outcome::Completed);
    std::ofstream(m_dir / "random.pkcs8") << "\x30\x82\x01\x00 random bytes";
    struct Case {
        std::string key;
        std::string certificate; // empty: not known
        const char* refusal;     // nothing: taken
        std::vector<std::string> otherRoles{};
    };
    const std::string cvca = m_dir / "DECVCA1.cvcert";
    // A row without a certificate accepts a readable key unless it belongs to one of otherRoles.
    // The last row names a missing file among otherRoles, which must not keep the DV's own key
    // from being taken.
    const Case cases[] = {
        {m_cvcaKey, "", nullptr},
        {m_cvcaKey, m_dir / "DECVCA1.cvcert", nullptr},
        {m_dir / "DEDVTEST1.pkcs8", m_dir / "DEDVTEST1.cvcert", nullptr},
        {m_dir / "missing.pkcs8", "", "is no readable RSA or EC private key"},
        {m_dir.Path(), "", "is no readable RSA or EC private key"},
        {m_dir / "random.pkcs8", "", "is no readable RSA or EC private key"},
        {m_dir / "DEDVTEST1.pub", "", "is no readable RSA or EC private key"},
        {m_dir / "DEDVTEST1.pkcs8", m_dir / "DECVCA1.cvcert", "does not belong to DECVCA1"},
        {m_cvcaKey, m_dir / "DEDVTEST1.cvcert", "does not belong to DEDVTEST1"},
        // The trust point's key is no DV key, even where no DV certificate is known yet.
        {m_cvcaKey, "", "belongs to the CVCA certificate DECVCA1, not to this role", {cvca}},
        {m_dir / "DEDVTEST1.pkcs8", m_dir / "DEDVTEST1.cvcert", nullptr, {cvca, m_dir / "missing.cvcert"}},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that the counts of none or one message below apply to that row
        // alone.
        m_ui.ClearRecords();
        m_ui.AnswerFile(c.key);
        const std::optional<std::string> taken = RunPrivateKeyImport(m_ui, IssueKind::DV, c.certificate, SignatureAlgorithm::EcdsaSha256,
                                                                     DefaultPkcs11Module, c.otherRoles);
        if (!c.refusal) {
            // A key that is taken comes back as the path the operator picked.
            EXPECT_EQ(taken, c.key) << c.key;
            EXPECT_TRUE(m_ui.Messages().empty()) << c.key;
            continue;
        }
        EXPECT_FALSE(taken) << c.key;
        ASSERT_EQ(m_ui.Messages().size(), 1u) << c.key;
        EXPECT_NE(m_ui.Messages()[0].text.find(c.refusal), std::string::npos) << m_ui.Messages()[0].text;
    }
    // Cancelling the dialog gives no key, just as a refusal does.
    m_ui.AnswerFile(std::nullopt);
    EXPECT_FALSE(RunPrivateKeyImport(m_ui, IssueKind::DV, "", SignatureAlgorithm::EcdsaSha256, DefaultPkcs11Module, {}));
    EXPECT_EQ(m_ui.FileRequests().back().defaultExtension, "pkcs8");
}

TEST_F(ProcedureTest, TheIssuerKeyMustBelongToTheIssuerCertificate)
{
    ASSERT_EQ(Generate(DvOrder(1), "DEDVTEST1"), Outcome::Completed);
    const std::size_t written = m_committed.size();
    GenerateOrder foreign = DvOrder(2);
    // The DV's key is paired with the CVCA's certificate, so the two do not belong together
    // although both files are valid.
    foreign.issuerPrivateKeyFile = m_dir / "DEDVTEST1.pkcs8";
    foreign.issuerCertificateFile = m_dir / "DECVCA1.cvcert";
    // Drops the dialogs of the earlier runs, so that the empty list below proves the mismatch is
    // found before the operator is asked for a file.
    m_ui.ClearRecords();
    EXPECT_EQ(RunGenerate(m_ui, m_random, NewTransaction(), foreign, [this](const Issued& issued) { m_committed.push_back(issued.files); }),
              Outcome::Stopped);
    ASSERT_EQ(m_ui.Messages().size(), 1u);
    EXPECT_NE(m_ui.Messages()[0].text.find("Could not generate the DV private key and certificate."), std::string::npos);
    EXPECT_NE(m_ui.Messages()[0].text.find("does not belong to DECVCA1"), std::string::npos) << m_ui.Messages()[0].text;
    EXPECT_TRUE(m_ui.FileRequests().empty());
    // The callback would have added an entry, so the unchanged count shows that nothing was handed
    // on.
    EXPECT_EQ(m_committed.size(), written);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "DEDVTEST2.cvcert"));

    // The right key with its certificate known: issued and checked against it.
    GenerateOrder own = DvOrder(2);
    own.issuerCertificateFile = m_dir / "DECVCA1.cvcert";
    EXPECT_EQ(Generate(own, "DEDVTEST2"), Outcome::Completed);
}

// Each procedure hands on what it issued: the files, the bytes written to the certificate or
// request file, and the holder as the certificate holds it (its dates as the certificate
// writes them, whole days); the register row made from it is the row its bytes give.
TEST_F(ProcedureTest, EachProcedureHandsOnWhatItIssued)
{
    GenerateOrder dv = DvOrder(1);
    dv.issuerCertificateFile = m_dir / "DECVCA1.cvcert";
    ASSERT_EQ(Generate(dv, "DEDVTEST1"), Outcome::Completed);
    ASSERT_EQ(Request(DvRequest(2, m_dir / "DEDVTEST1.pkcs8"), "DEDVTEST2"), Outcome::Completed);
    m_ui.AnswerFile(m_dir / "DEDVTEST2_Req.cvcert");
    // The request does have an outer signature, but the dialog for the previous certificate is
    // cancelled. The operator's Yes is enough to issue with that signature unchecked.
    m_ui.AnswerFile(std::nullopt);
    m_ui.AnswerYesNo(true);
    m_ui.AnswerFile(m_dir / "issued.cvcert");
    ASSERT_EQ(IssueFromRequest(FromRequest()), Outcome::Completed);
    ASSERT_EQ(m_issued.size(), 4u); // the CVCA, then the three of this test

    const struct {
        const char* name;
        std::string file;
        std::string holder;
        bool certificate;
        std::uint8_t role;
        RightBits rights;
    } cases[] = {
        {"generate", m_dir / "DEDVTEST1.cvcert", "DEDVTEST1", true, RoleDomesticDV, RightBit(0)},
        {"request", m_dir / "DEDVTEST2_Req.cvcert", "DEDVTEST2", false, 0, 0},
        {"from request", m_dir / "issued.cvcert", "DEDVTEST2", true, RoleForeignDV, RightBit(1)},
    };
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& c = cases[index];
        // Shifted by one to pass over the CVCA: case 0 is compared with m_issued[1].
        const Issued& issued = m_issued[index + 1];
        EXPECT_EQ(issued.files.output, c.file) << c.name;
        EXPECT_EQ(issued.bytes, ReadBytes(c.file).ToText()) << c.name;
        EXPECT_EQ(issued.HolderReference(), c.holder) << c.name;
        EXPECT_EQ(issued.subject.keyAlgorithm, SignatureAlgorithm::EcdsaSha256) << c.name;
        // A request has no issuer, role or validity to compare, so its zeros in the table are
        // never looked at.
        if (!c.certificate)
            continue;
        CCVCert written(m_trace);
        written.Decode(ReadBytes(c.file));
        EXPECT_EQ(issued.subject.car, "DECVCA1") << c.name;
        EXPECT_EQ(issued.subject.role, c.role) << c.name;
        EXPECT_EQ(issued.subject.rights, c.rights) << c.name;
        EXPECT_EQ(issued.subject.validity.effective, written.EffectiveDate().GetDate()) << c.name;
        EXPECT_EQ(issued.subject.validity.expiry, written.ExpirationDate().GetDate()) << c.name;

        // Made from the subject handed on, while the next row is worked out from the bytes alone.
        // File, key name and the last argument are equal in both, so a difference must come from
        // the subject.
        const IssuedCertificate fromIssued = IssuedRow(issued.subject, issued.bytes, c.file, "key", {7, "tester"});
        const IssuedCertificate fromBytes = IssuedRow(issued.bytes, c.file, "key", {7, "tester"});
        // The first element fixes the tuple type for the rest, so these fields have to share one
        // type. The name in front tells which field differed.
        for (const auto& [field, left, right] :
             {std::tuple{"chr", fromIssued.chr, fromBytes.chr}, {"car", fromIssued.car, fromBytes.car},
              {"role", fromIssued.role, fromBytes.role}, {"rights", fromIssued.rights, fromBytes.rights},
              {"algorithm", fromIssued.algorithm, fromBytes.algorithm}, {"sha256", fromIssued.sha256, fromBytes.sha256},
              {"path", fromIssued.path, fromBytes.path}, {"key", fromIssued.keyReference, fromBytes.keyReference}})
            EXPECT_EQ(left, right) << c.name << " " << field;
        EXPECT_EQ(fromIssued.effective, fromBytes.effective) << c.name;
        EXPECT_EQ(fromIssued.expiry, fromBytes.expiry) << c.name;
    }
    // The order's dates start within the day; the certificate's at its beginning.
    EXPECT_NE(m_issued[1].subject.validity.effective, dv.validity.effective);
}

// OpenPACE accepts the DV certificate issued from a request under the trust point.
TEST_F(ProcedureTest, OpenPaceVerifiesACertificateIssuedFromARequest)
{
    ASSERT_EQ(Request(DvRequest(1, ""), "DEDVTEST1"), Outcome::Completed);
    m_ui.AnswerFile(m_dir / "DEDVTEST1_Req.cvcert");
    m_ui.AnswerYesNo(true);
    // The name to save under, given in full with its extension, unlike the base names passed to
    // Generate and Request.
    m_ui.AnswerFile(m_dir / "DEDVTEST1.cvcert");
    ASSERT_EQ(IssueFromRequest(FromRequest()), Outcome::Completed);

    const std::string anchors = m_dir / "anchors";
    std::filesystem::create_directory(anchors);
    // cvc-print looks up the issuer in this directory by a file named after the CAR, so the copy
    // drops the extension.
    std::filesystem::copy_file(m_dir / "DECVCA1.cvcert", anchors + "/DECVCA1");
    const std::string output = m_dir / "out.txt";
    // The quotes keep each path one word for the shell, and error output goes to the same file so
    // that a failure can be shown.
    const std::string command =
        "cvc-print --cvc-dir '" + anchors + "' --cvc '" + (m_dir / "DEDVTEST1.cvcert") + "' > '" + output + "' 2>&1";
    // Needs cvc-print on the search path; if the shell cannot find it, the status is not zero and
    // the test fails.
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string text = ReadBytes(output).ToText();
    EXPECT_NE(text.find("certificate verified"), std::string::npos) << text;
    EXPECT_NE(text.find("DV certificate"), std::string::npos) << text;
}

} // namespace
