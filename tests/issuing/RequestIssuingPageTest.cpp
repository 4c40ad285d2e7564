#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DVISPageFixture.h"
#include "issuing/pages/RequestIssuingPage.h"

// What the DV and the IS page do alike, each page a row: a page issues under the record of
// its issuer (the trust point for DVs, the current DV for ISs) into the record of its holder.

namespace {

struct CalendarDay {
    int year, month, day;
};

struct DateCase {
    CalendarDay effective, expiry;
    int message;
};

struct IssuingPageCase {
    const char* name;
    int index;
    bool underDv;          // a DV DEDVTEST1 is generated before the page is shown
    const char* issuer;    // the issuer's holder reference
    const char* holder;    // the holder reference without its serial
    const char* certified; // how the failure message names what was to be generated
    int failure;           // the message of a failure while signing
    RequestIssuingPage& (*page)(KestrumSheet&);
    std::string& (*issuerKey)(IssuingState&);
    std::string& (*holderKey)(IssuingState&);
    // The issuer's validity in the sheet.
    std::int64_t& (*issuerEffective)(IssuingState&);
    std::int64_t& (*issuerExpiry)(IssuingState&);
    // The serial recorded for the holder, and the serial the page proposes next.
    std::uint32_t (*holderSerial)(const IssuingState&);
    std::uint32_t (*proposedSerial)(const IssuingState&);
    std::uint32_t holderSerialAfterFirstRequest;
    // The issuer's validity in the worked examples, the dates refused against it, and a
    // validity refused because it runs into 2100 under an issuer that runs beyond it.
    CalendarDay coverFrom, coverTo;
    std::vector<DateCase> refusedDates;
    DateCase into2100;
    std::vector<RequestFormCase> requestForms;
    // The issuer's validity and the holder's record put into the sheet while another page is
    // shown, and what the page shows of them when it is shown again.
    void (*record)(IssuingState&, const std::string& folder);
    const char* issuerExpiryShown;
    const char* issuerKeyFile;
    const char* country;
    const char* mnemonic;
    const char* serial;
    CalendarDay holderFrom, holderTo;
};

const IssuingPageCase Pages[] = {
    {"DV", 2, false, "DECVCATEST1", "DEDVTEST", "the DV", 141,
     [](KestrumSheet& sheet) -> RequestIssuingPage& { return sheet.DvPage(); },
     [](IssuingState& state) -> std::string& { return state.CVCA.PrivateKeyFile; },
     [](IssuingState& state) -> std::string& { return state.DV.PrivateKeyFile; },
     [](IssuingState& state) -> std::int64_t& { return state.CVCA.EffectiveDate; },
     [](IssuingState& state) -> std::int64_t& { return state.CVCA.ExpiryDate; },
     [](const IssuingState& state) { return state.DV.SerialNumber; },
     [](const IssuingState& state) { return state.NextDV.SerialNumber; }, 1, {2027, 1, 1}, {2028, 12, 31},
     {
         {{2027, 3, 1}, {2027, 3, 1}, 130},
         {{1999, 12, 1}, {2027, 3, 1}, 131},
         {{2029, 1, 1}, {2029, 3, 1}, 135},
         {{2026, 12, 1}, {2027, 3, 1}, 136},
         {{2028, 12, 1}, {2029, 3, 1}, 134},
     },
     {{2027, 3, 1}, {2100, 1, 2}, 141},
     {
         {"ECDSA, full form", SignatureAlgorithm::EcdsaSha224, "Brainpool P224R1", true},
         {"ECDSA, older form", SignatureAlgorithm::EcdsaSha224, "Brainpool P224R1", false},
         {"RSA, full form", SignatureAlgorithm::RsaV15Sha256, "1024", true},
         {"RSA, older form", SignatureAlgorithm::RsaV15Sha256, "1024", false},
     },
     [](IssuingState& state, const std::string&) {
         state.CVCA.EffectiveDate = LocalTime(2027, 3, 5, 12);
         state.CVCA.ExpiryDate = LocalTime(2028, 3, 5, 12);
         state.CVCA.PrivateKeyFile = "/srv/ca/keys/DECVCATEST1.pkcs8";
         state.DV.AccessDG3 = true;
         state.DV.AccessDG4 = false;
         state.NextDV = {LocalTime(2027, 4, 1), LocalTime(2027, 7, 1), "FR", "DVPARIS", 42};
     },
     "05.03.28", "DECVCATEST1.pkcs8", "FR", "DVPARIS", "42", {2027, 4, 1}, {2027, 7, 1}},
    {"IS", 3, true, "DEDVTEST1", "DEISTEST", "an IS", 144,
     [](KestrumSheet& sheet) -> RequestIssuingPage& { return sheet.IsPage(); },
     [](IssuingState& state) -> std::string& { return state.DV.PrivateKeyFile; },
     [](IssuingState& state) -> std::string& { return state.IS.PrivateKeyFile; },
     [](IssuingState& state) -> std::int64_t& { return state.DV.EffectiveDate; },
     [](IssuingState& state) -> std::int64_t& { return state.DV.ExpiryDate; },
     [](const IssuingState& state) { return state.IS.SerialNumber; },
     [](const IssuingState& state) { return state.IS.SerialNumber; }, 2, {2027, 1, 1}, {2027, 12, 31},
     {
         {{2027, 4, 1}, {2027, 3, 1}, 130},
         {{1999, 4, 1}, {2027, 3, 1}, 131},
         {{2028, 1, 5}, {2028, 2, 1}, 138},
         {{2026, 12, 1}, {2027, 1, 3}, 139},
         {{2027, 12, 1}, {2028, 1, 3}, 137},
     },
     {{2099, 12, 1}, {2100, 1, 2}, 144},
     {
         {"ECDSA, older form", SignatureAlgorithm::EcdsaSha224, "Brainpool P224R1", false},
         {"RSA, full form", SignatureAlgorithm::RsaPssSha256, "1024", true},
         {"RSA, older form", SignatureAlgorithm::RsaPssSha256, "1024", false},
     },
     [](IssuingState& state, const std::string& folder) {
         state.DV.EffectiveDate = LocalTime(2027, 3, 5, 12);
         state.DV.ExpiryDate = LocalTime(2027, 6, 5, 12);
         state.IS = {{true, false, 0}, LocalTime(2027, 4, 1), LocalTime(2027, 5, 1), "AT", "ISVIE", 17, 0,
                     folder + "/ATISVIE16.pkcs8"};
         std::filesystem::copy_file(folder + "/DEDVTEST1.pkcs8", folder + "/ATISVIE16.pkcs8");
     },
     "05.06.27", "DEDVTEST1.pkcs8", "AT", "ISVIE", "17", {2027, 4, 1}, {2027, 5, 1}},
};

class IssuingPageTest : public DVISPageFixture, public ::testing::WithParamInterface<IssuingPageCase> {
protected:
    // A trust point, for the IS page a DV under it, then the page.
    void SetUp() override
    {
        DVISPageFixture::SetUp();
        MakeTrustPoint(DvIndex);
        if (GetParam().underDv)
            MakeDv("DEDVTEST1", IsIndex);
        ASSERT_TRUE(Sheet().SetActivePage(GetParam().index));
        Ui().ClearRecords();
    }

    RequestIssuingPage& Page() { return GetParam().page(Sheet()); }
    ControlValues& Controls() { return PageControls(GetParam().index); }
    std::string& IssuerKey() { return GetParam().issuerKey(State()); }
    std::string& HolderKey() { return GetParam().holderKey(State()); }
    std::string Holder(int serial) const { return GetParam().holder + std::to_string(serial); }

    static std::int64_t DayOf(const CalendarDay& day) { return LocalTime(day.year, day.month, day.day); }
    std::vector<RefusedDates> Refused(const std::vector<DateCase>& cases) const
    {
        std::vector<RefusedDates> refused;
        for (const DateCase& c : cases)
            refused.push_back({DayOf(c.effective), DayOf(c.expiry), c.message});
        return refused;
    }
};

void PrintTo(const IssuingPageCase& c, std::ostream* out)
{
    *out << c.name << " page";
}

std::string PageName(const ::testing::TestParamInfo<IssuingPageCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(BothPages, IssuingPageTest, ::testing::ValuesIn(Pages), PageName);

TEST_P(IssuingPageTest, ActivationShowsTheIssuerAndTheHoldersRecord)
{
    const IssuingPageCase& c = GetParam();
    ASSERT_TRUE(Sheet().SetActivePage(CvcaIndex));
    c.record(State(), Dir().Path());
    ASSERT_TRUE(Sheet().SetActivePage(c.index));

    EXPECT_EQ(Controls().GetText(IDC_ISSUER_ALGORITHM), "ECDSA SHA-224");
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_KEY_SIZE), "Brainpool P224R1");
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_EFFECTIVE), "05.03.27");
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_EXPIRY), c.issuerExpiryShown);
    EXPECT_EQ(Controls().GetText(IDC_CAR), c.issuer);
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_KEY_FILE), c.issuerKeyFile);
    EXPECT_TRUE(Controls().GetCheck(IDC_ACCESS_DG3));
    EXPECT_FALSE(Controls().GetCheck(IDC_ACCESS_DG4));
    EXPECT_EQ(Controls().GetSelectedText(IDC_COUNTRY), c.country);
    EXPECT_EQ(Controls().GetText(IDC_MNEMONIC), c.mnemonic);
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), c.serial);
    EXPECT_EQ(Controls().GetDate(IDC_EFFECTIVE_DATE), DayOf(c.holderFrom));
    EXPECT_EQ(Controls().GetDate(IDC_EXPIRY_DATE), DayOf(c.holderTo));

    // The file name is the part after this platform's separator only.
    IssuerKey() = std::string("C:\\ca\\") + c.issuerKeyFile;
    ASSERT_TRUE(Sheet().SetActivePage(CvcaIndex));
    ASSERT_TRUE(Sheet().SetActivePage(c.index));
    EXPECT_EQ(Controls().GetText(IDC_ISSUER_KEY_FILE), IssuerKey());
}

TEST_P(IssuingPageTest, WithoutIssuerKeyGenerateShowsMessage140ButRequestsWork)
{
    IssuerKey().clear();
    const std::string holderKey = HolderKey();
    EXPECT_FALSE(Page().OnGenerateCertificate());
    EXPECT_EQ(Ui().MessageIds(), std::vector<int>{140});
    EXPECT_TRUE(Ui().FileRequests().empty());
    EXPECT_EQ(HolderKey(), holderKey);
    Ui().ClearRecords();
    MakeRequest(Page(), Holder(1));
    EXPECT_TRUE(Exists(Dir() / (Holder(1) + "_Req.cvcert")));
}

TEST_P(IssuingPageTest, DateRulesAgainstTheIssuerStopBeforeAnyDialog)
{
    const IssuingPageCase& c = GetParam();
    const std::size_t files = IssuedFileCount();
    c.issuerEffective(State()) = DayOf(c.coverFrom);
    c.issuerExpiry(State()) = DayOf(c.coverTo);
    ExpectRefused(Page(), Controls(), Refused(c.refusedDates));
    // The certificate writes two-digit years: 2100 is refused by the page's failure path.
    c.issuerExpiry(State()) = LocalTime(2101, 1, 1);
    ExpectRefused(Page(), Controls(), Refused({c.into2100}));
    EXPECT_EQ(IssuedFileCount(), files);
}

TEST_P(IssuingPageTest, FirstRequestIsPlainAndTheNextIsAuthenticated)
{
    const IssuingPageCase& c = GetParam();
    MakeRequest(Page(), Holder(1));
    EXPECT_EQ(Ui().FileRequests()[0].initialName, Holder(1));
    const ByteString plain = ReadBytes(Dir() / (Holder(1) + "_Req.cvcert"));
    EXPECT_EQ(plain[0], 0x7F);
    DecodedRequest first(plain);
    EXPECT_EQ(first.request.GetCHR(), Holder(1));
    EXPECT_EQ(first.request.GetOuterCAR(), "");
    // The issuer expected to sign it, and the key's curve.
    EXPECT_EQ(first.request.GetCAR(), c.issuer);
    EXPECT_EQ(first.request.PublicKey().GetAlgorithm(), SignatureAlgorithm::EcdsaSha224);
    EXPECT_FALSE(first.request.PublicKey().IsPointOnly());
    // The requested holder's key is the holder's key now; the page proposes the next serial.
    EXPECT_EQ(HolderKey(), Dir() / (Holder(1) + ".pkcs8"));
    EXPECT_EQ(c.holderSerial(State()), c.holderSerialAfterFirstRequest);
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), "2");

    MakeRequest(Page(), Holder(2));
    const ByteString authenticated = ReadBytes(Dir() / (Holder(2) + "_Req.cvcert"));
    EXPECT_EQ(authenticated[0], 0x67);
    DecodedRequest second(authenticated);
    EXPECT_EQ(second.request.GetCHR(), Holder(2));
    EXPECT_EQ(second.request.GetOuterCAR(), Holder(1));

    // OpenPACE reads and verifies the plain request, and the inner request of the
    // authenticated one (its cvc-print does not read the 0x67 wrapper).
    EXPECT_TRUE(OpenPaceVerifiesRequest(Holder(1) + "_Req.cvcert")) << m_output;
    EXPECT_NE(m_output.find("CAR: " + std::string(c.issuer) + "\n  CHR: " + Holder(1)), std::string::npos) << m_output;
    const ByteString& inner = second.request.GetOuterSignedData();
    const std::size_t outerReference = 2 + Holder(1).size(); // 0x42, its length, the reference
    ASSERT_TRUE(WriteWholeFile(inner.Sub(0, inner.size() - outerReference), Dir() / "inner.cvcert"));
    EXPECT_TRUE(OpenPaceVerifiesRequest("inner.cvcert")) << m_output;
    EXPECT_NE(m_output.find("CHR: " + Holder(2)), std::string::npos) << m_output;
}

// The full form names the issuer and carries an EC key's curve, so that OpenPACE verifies
// the inner signature; the older form has neither, and OpenPACE cannot check its EC
// signature.
TEST_P(IssuingPageTest, RequestsNameTheIssuerAndCarryTheCurveUnlessInTheOlderForm)
{
    int number = 0;
    for (const RequestFormCase& c : GetParam().requestForms) {
        // Requests need only the trust point's algorithm and key size.
        State().CVCA.Algorithm = IndexOf(c.algorithm);
        State().CVCA.KeySize = c.keySize;
        ASSERT_TRUE(Sheet().SetActivePage(0));
        // Plain requests: cvc-print reads no 0x67 wrapper.
        HolderKey().clear();
        ASSERT_TRUE(Sheet().SetActivePage(GetParam().index));
        ExpectRequestForm(Page(), Controls(), c, "REQUEST" + std::to_string(++number), GetParam().issuer);
    }
}

TEST_P(IssuingPageTest, AMissingIssuerKeyStopsBeforeAnyFileAndCommitsNothing)
{
    const IssuingPageCase& c = GetParam();
    const std::string missing = Dir() / "missing.pkcs8";
    IssuerKey() = missing;
    const std::string holderKey = HolderKey();
    const std::uint32_t proposed = c.proposedSerial(State());
    Controls().SetText(IDC_SERIAL, " 5 ");
    EXPECT_FALSE(Page().OnGenerateCertificate());
    ASSERT_EQ(Ui().Messages().size(), 1u);
    EXPECT_EQ(Ui().Messages()[0].text, std::string("Could not generate ") + c.certified +
                                           " private key and certificate. Please check the certificate parameter.\n"
                                           "The file " + missing + " is no readable RSA or EC private key.");
    EXPECT_FALSE(Exists(Dir() / (Holder(5) + ".pkcs8")));
    EXPECT_FALSE(Exists(Dir() / (Holder(5) + ".cvcert")));
    EXPECT_EQ(HolderKey(), holderKey);
    EXPECT_EQ(c.proposedSerial(State()), proposed);
    EXPECT_EQ(Controls().GetText(IDC_SERIAL), " 5 "); // stopped before anything: the fields stay as typed
}

TEST_P(IssuingPageTest, AnAlgorithmIndexWithoutAlgorithmWritesNothing)
{
    const std::size_t files = IssuedFileCount();
    const std::string holderKey = HolderKey();
    State().CVCA.Algorithm = AlgorithmIndex{11};
    Ui().AnswerFile(Dir() / Holder(5));
    EXPECT_FALSE(Page().OnGenerateCertificate());
    Ui().AnswerFile(Dir() / Holder(5));
    EXPECT_FALSE(Page().OnGenerateRequest());
    EXPECT_FALSE(Page().OnCertificateFromRequest());
    const int failure = GetParam().failure;
    EXPECT_EQ(Ui().MessageIds(), (std::vector<int>{failure, failure, failure}));
    EXPECT_EQ(IssuedFileCount(), files);
    EXPECT_EQ(HolderKey(), holderKey);
}

} // namespace
