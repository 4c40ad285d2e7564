#include <string>

#include <gtest/gtest.h>

#include "DVISPageFixture.h"
#include "bytes/DataObject.h"
#include "codec/CVExtensions.h"
#include "codec/DescriptionDocument.h"
#include "codec/TerminalRights.h"
#include "issuing/register/RegisterRecords.h"
#include "keys/CVPubKeyHolder.h"
#include "keys/Digest.h"
#include "keys/KeyGeneration.h"

namespace {

// One row drives one whole run for a terminal type. The list text has to match the entry of the
// type list exactly, as the selection is asserted, while the finding is only searched for inside
// the message shown.
struct TypeCase {
    const char* name;
    TerminalType type;
    const char* listText;
    // A bit position, not a mask: RightBit turns it into the mask that is taken out of the
    // expected rights.
    int withheldBit; // the right the DV does not get and the terminal then asks for
    const char* finding;
};

// The findings name DEDVTEST1 because the DV is the issuer of the terminal certificate. Another
// holder reference in the test body would need the same change in these texts.
const TypeCase TypeCases[] = {
    {"IS", TerminalType::InspectionSystem, "IS (Inspection System)", 0,
     "The right to read data group 3 is not held by the issuer (DEDVTEST1)."},
    {"AT", TerminalType::AuthenticationTerminal, "AT (Authentication Terminal)", 0,
     "The right verify-age (Age verification) is not held by the issuer (DEDVTEST1)."},
    {"ST", TerminalType::SignatureTerminal, "ST (Signature Terminal)", 1,
     "The right gen-qualified-sig (Generate qualified electronic signature) is not held by the issuer (DEDVTEST1)."},
};

// A hierarchy of each terminal type made on the pages: the type is chosen on the CVCA page
// and every certificate carries it, the rights rule holds when issuing, and OpenPACE
// follows each certificate to the trust point.
class TerminalTypeTest : public DVISPageFixture, public ::testing::WithParamInterface<TypeCase> {
protected:
    // The check box of the withheld right on the DV and terminal pages.
    static int WithheldBox()
    {
        // The inspection system has its own control for data group 3, so withheldBit is not used
        // to find the box. Its row must therefore keep bit 0, the bit that stands for DG3, or the
        // box and the expected mask would differ.
        const TypeCase& c = GetParam();
        return c.type == TerminalType::InspectionSystem ? IDC_ACCESS_DG3 : RightControlId(c.type, c.withheldBit);
    }

    void ChooseType(const char* listText)
    {
        // Selecting in the control does not stand for the window's notification, so the handler is
        // called by hand. A failed assertion leaves only this helper, and the calling test runs
        // on.
        ASSERT_TRUE(CvcaControls().SelectItem(IDC_TERMINAL_TYPE, listText));
        Sheet().CvcaPage().OnTerminalTypeChanged();
    }

    CCVHolderAuth HolderAuthOf(const std::string& path)
    {
        // The trace is declared before the certificate that is constructed on it, so it is
        // destroyed after it. The holder authorisation is returned by value because both locals
        // end here.
        NullStream trace;
        CCVCert certificate(trace);
        certificate.Decode(ReadBytes(path));
        return certificate.HolderAuth();
    }

    void ExpectVerified(const std::string& certificate)
    {
        // m_output is printed on failure to show what the verification had to say.
        EXPECT_TRUE(OpenPaceVerifies(certificate)) << certificate << "\n" << m_output;
    }
};

TEST_P(TerminalTypeTest, EveryCertificateCarriesTheTypeAndRightsBeyondTheIssuersAreRefused)
{
    const TypeCase& c = GetParam();
    const RightBits all = GrantableRights(c.type);
    const RightBits withheld = RightBit(c.withheldBit);
    ChooseType(c.listText);
    MakeTrustPoint(DvIndex);
    const CCVHolderAuth cvca = HolderAuthOf(m_cvcaFile);
    EXPECT_EQ(cvca.GetTerminalType(), c.type);
    EXPECT_EQ(cvca.GetRights(), all);
    AddAnchor(m_cvcaFile, "DECVCATEST1");
    ExpectVerified(m_cvcaFile);

    DvControls().SetCheck(WithheldBox(), false);
    Ui().AnswerFile(Dir() / "DEDVTEST1");
    ASSERT_TRUE(DvPage().OnGenerateCertificate()) << Ui().Messages().front().text;
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    const CCVHolderAuth dv = HolderAuthOf(Dir() / "DEDVTEST1.cvcert");
    EXPECT_EQ(dv.GetTerminalType(), c.type);
    EXPECT_EQ(dv.GetRights(), all & ~withheld);
    AddAnchor(Dir() / "DEDVTEST1.cvcert", "DEDVTEST1");
    ExpectVerified(Dir() / "DEDVTEST1.cvcert");

    // The terminal page proposes the DV's rights; the one the DV lacks, ticked, is refused
    // before anything is asked or written.
    EXPECT_FALSE(IsControls().GetCheck(WithheldBox()));
    IsControls().SetCheck(WithheldBox(), true);
    const std::size_t files = IssuedFileCount();
    Ui().ClearRecords();
    EXPECT_FALSE(IsPage().OnGenerateCertificate());
    ASSERT_EQ(Ui().Messages().size(), 1u);
    EXPECT_NE(Ui().Messages().front().text.find(c.finding), std::string::npos) << Ui().Messages().front().text;
    EXPECT_TRUE(Ui().FileRequests().empty());
    EXPECT_EQ(IssuedFileCount(), files);

    IsControls().SetCheck(WithheldBox(), false);
    Ui().ClearRecords();
    Ui().AnswerFile(Dir() / "DETERM1");
    ASSERT_TRUE(IsPage().OnGenerateCertificate());
    const CCVHolderAuth terminal = HolderAuthOf(Dir() / "DETERM1.cvcert");
    EXPECT_EQ(terminal.GetTerminalType(), c.type);
    EXPECT_EQ(terminal.GetRole(), RoleInspectionSystem);
    EXPECT_EQ(terminal.GetRights(), all & ~withheld);
    ExpectVerified(Dir() / "DETERM1.cvcert");

    // The type and the rights proposed stay across a restart.
    ASSERT_TRUE(Sheet().OnOK());
    OpenSheet();
    EXPECT_EQ(State().CVCA.Type, c.type);
    EXPECT_EQ(State().IS.Get(c.type), all & ~withheld);
}

// The terminal page speaks of its hierarchy's type: its mnemonic, its dialogs and its
// messages; and a refusal names every right the DV lacks.
TEST_P(TerminalTypeTest, TheTerminalPageSpeaksOfItsType)
{
    const TypeCase& c = GetParam();
    const std::string name = c.name;
    const auto box = [&c](int bit) {
        return c.type == TerminalType::InspectionSystem ? IDC_ACCESS_DG3 + bit : RightControlId(c.type, bit);
    };
    ChooseType(c.listText);
    MakeTrustPoint(DvIndex);
    DvControls().SetCheck(box(0), false);
    DvControls().SetCheck(box(1), false);
    Ui().AnswerFile(Dir() / "DEDVTEST1");
    ASSERT_TRUE(DvPage().OnGenerateCertificate()) << Ui().Messages().front().text;
    ASSERT_TRUE(Sheet().SetActivePage(IsIndex));
    EXPECT_EQ(IsControls().GetText(IDC_MNEMONIC), name + "TEST");

    IsControls().SetCheck(box(0), true);
    IsControls().SetCheck(box(1), true);
    Ui().ClearRecords();
    EXPECT_FALSE(IsPage().OnGenerateCertificate());
    ASSERT_EQ(Ui().Messages().size(), 1u);
    const std::string refusal = Ui().Messages().front().text;
    const std::string notHeld = "is not held by the issuer";
    const std::size_t first = refusal.find(notHeld);
    ASSERT_NE(first, std::string::npos) << refusal;
    EXPECT_NE(refusal.find(notHeld, first + 1), std::string::npos) << "both rights are named: " << refusal;
    EXPECT_NE(refusal.find("Could not generate an " + name + " private key"), std::string::npos) << refusal;

    IsControls().SetCheck(box(0), false);
    IsControls().SetCheck(box(1), false);
    const struct {
        bool (ISCertificatePage::*operation)();
        std::string title;
    } dialogs[] = {
        {&ISCertificatePage::OnGenerateCertificate, "Save the " + name + " certificate and key as"},
        {&ISCertificatePage::OnGenerateRequest, "Save the " + name + " request and key as"},
        {&ISCertificatePage::OnImportPrivateKey, "Open the " + name + " private key"},
    };
    for (const auto& dialog : dialogs) {
        Ui().ClearRecords();
        Ui().AnswerFile(std::nullopt);
        (IsPage().*dialog.operation)();
        ASSERT_EQ(Ui().FileRequests().size(), 1u) << dialog.title;
        EXPECT_EQ(Ui().FileRequests().front().title, dialog.title);
    }
}

// The name field becomes the suffix of the test name, as in Types/TerminalTypeTest.(test)/AT.
// GoogleTest needs these suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Types, TerminalTypeTest, ::testing::ValuesIn(TypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) { return std::string(info.param.name); });

class TerminalExtensionsTest : public DVISPageFixture {
protected:
    // An AT hierarchy with a DV; the terminal page is shown.
    void SetUp() override
    {
        // The base set-up comes first because it opens the sheet that the following steps use. A
        // failed assertion here keeps the test body from running.
        DVISPageFixture::SetUp();
        ASSERT_TRUE(CvcaControls().SelectItem(IDC_TERMINAL_TYPE, "AT (Authentication Terminal)"));
        Sheet().CvcaPage().OnTerminalTypeChanged();
        MakeTrustPoint(DvIndex);
        MakeDv("DEDVTEST1", IsIndex);
    }

    std::string WriteFile(const std::string& name, const std::string& content)
    {
        const std::string path = Dir() / name;
        WriteText(path, content);
        return path;
    }

    // A new EC public key file (X.509 SubjectPublicKeyInfo, as .pub files are); its path.
    std::string SectorKey(const std::string& name) { return NewKeyFile(name) + ".pub"; }

    // The key of a public key file as a public key data object (0x7F49) in a file of its
    // own, with or without its domain parameters; its path.
    std::string SectorKeyObject(const std::string& publicKeyFile, bool withDomainParameters)
    {
        NullStream trace;
        CCVPubKeyHolder key(trace);
        key.SetAlgorithm(SignatureAlgorithm::EcdsaSha224);
        key.SetWithDomainParameters(withDomainParameters);
        EXPECT_TRUE(key.LoadPublicKeyFile(publicKeyFile));
        const std::string path = publicKeyFile + (withDomainParameters ? ".object" : ".point");
        EXPECT_TRUE(WriteWholeFile(EncodeDataObject(0x7F49, key.Encode()), path));
        return path;
    }
};

// The description lies beside the certificate, which holds its hash and the hashes of the
// two sector public keys, made with the hash of the certificate's signature algorithm.
TEST_F(TerminalExtensionsTest, DescriptionBesideTheCertificateAndHashesInIt)
{
    IsControls().SetText(IDC_DESC_TERMS, WriteFile("terms.html", "<p>Terms</p>"));
    IsControls().SetText(IDC_DESC_ISSUER_NAME, "Test Issuer");
    IsControls().SetText(IDC_DESC_ISSUER_URL, "https://issuer.example");
    IsControls().SetText(IDC_DESC_SUBJECT_NAME, "Test Subject");
    const std::string firstKey = SectorKey("sector1");
    const std::string secondKey = SectorKeyObject(SectorKey("sector2"), true);
    IsControls().SetText(IDC_SECTOR_KEY1, firstKey);
    IsControls().SetText(IDC_SECTOR_KEY2, secondKey);
    Ui().AnswerFile(Dir() / "DETERM1");
    ASSERT_TRUE(IsPage().OnGenerateCertificate()) << Ui().Messages().front().text;

    const ByteString description = ReadBytes(Dir() / "DETERM1.desc");
    const std::optional<DescriptionDocument> document = DecodeDescription(description);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->format, "HTML");
    EXPECT_EQ(document->issuerName, "Test Issuer");
    EXPECT_EQ(document->issuerUrl, "https://issuer.example");
    EXPECT_EQ(document->subjectName, "Test Subject");
    EXPECT_EQ(document->subjectUrl, "");
    EXPECT_EQ(document->terms, ByteString(std::string("<p>Terms</p>")));

    NullStream trace;
    CCVCert terminal(trace);
    terminal.Decode(ReadBytes(Dir() / "DETERM1.cvcert"));
    const SignatureAlgorithm algorithm = terminal.PublicKey().GetAlgorithm();
    const CertificateExtension* hashed = terminal.Extensions().Find(CertificateDescriptionOid());
    ASSERT_NE(hashed, nullptr);
    EXPECT_EQ(*hashed->Find(TagFirstHash), DigestFor(algorithm, description));
    const CertificateExtension* sector = terminal.Extensions().Find(TerminalSectorOid());
    ASSERT_NE(sector, nullptr);
    EXPECT_EQ(*sector->Find(TagFirstHash), DigestFor(algorithm, ReadBytes(firstKey)));
    EXPECT_EQ(*sector->Find(TagSecondHash), DigestFor(algorithm, ReadBytes(secondKey)));
}

// A certificate issued from a received request carries the extensions too, its description
// beside the certificate file chosen.
TEST_F(TerminalExtensionsTest, CertificateFromARequestCarriesThem)
{
    MakeRequest(IsPage(), "DEREQ");
    IsControls().SetText(IDC_DESC_TERMS, WriteFile("terms.txt", "Terms"));
    IsControls().SetText(IDC_DESC_ISSUER_NAME, "Issuer");
    IsControls().SetText(IDC_DESC_SUBJECT_NAME, "Subject");
    const std::string sectorKey = SectorKey("sector");
    IsControls().SetText(IDC_SECTOR_KEY1, sectorKey);
    ASSERT_TRUE(FromRequest(IsPage(), Dir() / "DEREQ_Req.cvcert", {}, true, Dir() / "ISSUED.cvcert"))
        << Ui().Messages().front().text;

    NullStream trace;
    CCVCert issued(trace);
    issued.Decode(ReadBytes(Dir() / "ISSUED.cvcert"));
    const SignatureAlgorithm algorithm = issued.PublicKey().GetAlgorithm();
    EXPECT_EQ(*issued.Extensions().Find(CertificateDescriptionOid())->Find(TagFirstHash),
              DigestFor(algorithm, ReadBytes(Dir() / "ISSUED.desc")));
    EXPECT_EQ(*issued.Extensions().Find(TerminalSectorOid())->Find(TagFirstHash),
              DigestFor(algorithm, ReadBytes(sectorKey)));
    EXPECT_EQ(DecodeDescription(ReadBytes(Dir() / "ISSUED.desc"))->subjectName, "Subject");
}

// What cannot become an extension is refused with the reason before any file is written:
// texts that do not fit their string types or hold control or direction characters (named
// with their position), terms that are not UTF-8 (named by the byte offset) or no PDF, and
// sector key files that hold no public key of the hierarchy's algorithm, or the same key
// twice.
TEST_F(TerminalExtensionsTest, FaultyExtensionsWriteNothing)
{
    const std::string terms = WriteFile("terms.txt", "Terms");
    const std::string key = SectorKey("sector");
    const std::string rsaKey = Dir() / "rsa";
    ASSERT_TRUE(GenerateRsaKeyPair(Sheet().Random(), rsaKey, rsaKey + ".pub", 1024));
    const struct {
        std::string termsFile;
        std::string issuerName;
        std::string issuerUrl;
        std::string firstKey;
        std::string secondKey;
        std::string reason;
    } cases[] = {
        {WriteFile("terms.doc", "Terms"), "Issuer", "", "", "", "are no .txt, .html or .pdf file"},
        {terms, "", "", "", "", "needs the names of the issuer and the subject"},
        {"", "Issuer", "", "", "", "needs its terms of usage"},
        {terms, "Issuer", "", Dir() / "missing.bin", "", "the sector public key"},
        {terms, "Issuer\nsubjectName\tForged", "", "", "",
         "the issuer name holds the control or direction character U+000A at character 7"},
        {terms, "\xE2\x80\xAEIssuer", "", "", "", "the issuer name holds the control or direction character U+202E at character 1"},
        {terms, "Issuer", "https://issuer.example/a_b", "", "",
         "the issuer URL holds U+005F '_' at character 25, which no PrintableString can hold"},
        {terms, "Gr\xFCn", "", "", "", "the issuer name is no UTF-8 text: the byte at offset 2 begins no UTF-8 character"},
        {WriteFile("latin1.txt", "Nutzungsbedingungen f\xFCr"), "Issuer", "", "", "",
         "the terms of usage file " + std::string(Dir() / "latin1.txt") +
             " is no UTF-8 text: the byte at offset 21 begins no UTF-8 character"},
        {WriteFile("terms.html", "<p>f\xC3\xBCr</p>"), "Issuer", "", "", "",
         "holds U+00FC '\xC3\xBC' at character 5, which no IA5String can hold"},
        {WriteFile("terms.pdf", "Terms"), "Issuer", "", "", "", "is no PDF file: it does not begin with %PDF-"},
        {"", "", "", terms, "", "the sector public key " + terms + " is no public key"},
        {"", "", "", SectorKeyObject(key, false), "", "is no public key"},
        {"", "", "", key, rsaKey + ".pub", "the sector public key " + rsaKey + ".pub is an RSA key, not one of the algorithm ECDSA SHA-224"},
        {"", "", "", key, key, "the sector public keys " + key + " and " + key + " are the same key"},
        {"", "", "", key, SectorKeyObject(key, true), "are the same key"},
    };
    for (const auto& c : cases) {
        const std::size_t files = IssuedFileCount();
        Ui().ClearRecords();
        IsControls().SetText(IDC_DESC_TERMS, c.termsFile);
        IsControls().SetText(IDC_DESC_ISSUER_NAME, c.issuerName);
        IsControls().SetText(IDC_DESC_ISSUER_URL, c.issuerUrl);
        IsControls().SetText(IDC_DESC_SUBJECT_NAME, c.termsFile.empty() ? "" : "Subject");
        IsControls().SetText(IDC_SECTOR_KEY1, c.firstKey);
        IsControls().SetText(IDC_SECTOR_KEY2, c.secondKey);
        EXPECT_FALSE(IsPage().OnGenerateCertificate()) << c.reason;
        ASSERT_EQ(Ui().Messages().size(), 1u) << c.reason;
        EXPECT_NE(Ui().Messages().front().text.find(c.reason), std::string::npos) << Ui().Messages().front().text;
        EXPECT_TRUE(Ui().FileRequests().empty()) << c.reason;
        EXPECT_EQ(IssuedFileCount(), files) << c.reason;
    }
}

// Certificates of another terminal type than the hierarchy's are not taken over; a CVCA
// certificate brings its type along.
TEST_F(DVISPageFixture, ImportsKeepTheHierarchysTerminalType)
{
    const std::string data = KESTRUM_TEST_DATA "/openpace/";
    // No type is chosen, so the hierarchy has the default type IS and the AT certificate does not
    // fit.
    MakeTrustPoint(DvIndex);
    Ui().AnswerFile(data + "at_dv.cvcert");
    EXPECT_FALSE(DvPage().OnImportCertificate());
    ASSERT_EQ(Ui().Messages().size(), 1u);
    EXPECT_EQ(Ui().Messages().front().text,
              "The certificate of DEOPATDV0001 is of the terminal type AT, not IS as the hierarchy.");

    ASSERT_TRUE(Sheet().SetActivePage(0));
    Ui().ClearRecords();
    Ui().AnswerFile(data + "at_cvca.cvcert");
    ASSERT_TRUE(Sheet().CvcaPage().OnImportCertificate()) << Ui().Messages().front().text;
    EXPECT_EQ(State().CVCA.Type, TerminalType::AuthenticationTerminal);
    // The import fills the rights too: the CVCA and the DV proposal both hold every grantable AT
    // right afterwards.
    EXPECT_EQ(State().CVCA.Get(TerminalType::AuthenticationTerminal), GrantableRights(TerminalType::AuthenticationTerminal));
    EXPECT_EQ(State().DV.Get(TerminalType::AuthenticationTerminal), GrantableRights(TerminalType::AuthenticationTerminal));
    ASSERT_TRUE(Sheet().SetActivePage(DvIndex));
    // The same file that was refused above is accepted now that the hierarchy is of type AT.
    Ui().AnswerFile(data + "at_dv.cvcert");
    EXPECT_TRUE(DvPage().OnImportCertificate()) << Ui().Messages().front().text;
}

// Register rows name the rights in the words of the certificate's type.
TEST(RegisterRights, EachTypeInItsOwnWords)
{
    // Words come in rising bit order, so bits 0, 8 and 37 give "verify-age read-dg1 write-dg17". A
    // bit without a word is left out: bits 1 and 5 of an IS give only "DG4". No rights at all give
    // "none", not an empty text. Bit 37 also needs RightBits to be wider than 32 bits.
    const struct {
        TerminalType type;
        RightBits rights;
        const char* text;
    } cases[] = {
        {TerminalType::InspectionSystem, RightBit(0) | RightBit(1), "DG3 DG4"},
        {TerminalType::InspectionSystem, RightBit(1) | RightBit(5), "DG4"},
        {TerminalType::InspectionSystem, 0, "none"},
        {TerminalType::AuthenticationTerminal, RightBit(0) | RightBit(8) | RightBit(37), "verify-age read-dg1 write-dg17"},
        {TerminalType::SignatureTerminal, RightBit(1), "gen-qualified-sig"},
        {TerminalType::SignatureTerminal, 0, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RightsText(c.type, c.rights), c.text);
}

} // namespace
