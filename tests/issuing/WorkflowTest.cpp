/*
 * Checks the rules behind issuing certificates: splitting and composing holder references, display
 * dates, file names, date limits against the issuer, and dialog texts. Tables of inputs and
 * expected results drive the larger tests, and the streamed value or reference identifies the
 * failing row. Dates depend on the process-wide TZ setting, so a guard object fixes the zone for
 * the tests that format them and puts it back afterwards. The date tests share one issuer validity
 * and check the returned message id together with the finished text.
 */
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "issuing/StringTable.h"
#include "issuing/Workflow.h"

namespace {

// Sets the time zone for one test and restores the previous one.
class ZoneGuard {
public:
    // Changes state of the whole process, so tests using it must not run in parallel threads. The
    // object has to outlive the date calls it is meant to cover.
    explicit ZoneGuard(const char* zone)
    {
        const char* previous = std::getenv("TZ");
        // Unset and empty TZ mean different things to the C library, so the flag is kept apart
        // from the saved text.
        m_hadZone = previous != nullptr;
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // after the setenv below.
        if (m_hadZone)
            m_previous = previous;
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; conversions that do not do so themselves would keep
        // the old zone.
        tzset();
    }
    // Runs on an early return too, so a failed ASSERT cannot leak the zone into the next test.
    ~ZoneGuard()
    {
        if (m_hadZone)
            setenv("TZ", m_previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    std::string m_previous;
};

// 1 March 2010 00:00 UTC and the like.
constexpr std::int64_t Mar1st2010 = 1267401600;
// Seconds in a day. Unix time counts no leap seconds, so adding multiples moves a UTC midnight to
// another UTC midnight.
constexpr std::int64_t Day = 86400;

// The serial is appended without padding or separator, and an empty mnemonic simply disappears.
// The largest 32-bit value must print as unsigned, not as -1.
TEST(HolderReference, ComposesCountryMnemonicAndPlainSerial)
{
    EXPECT_EQ(ComposeHolderReference("DE", "CVCATEST", 1), "DECVCATEST1");
    EXPECT_EQ(ComposeHolderReference("DE", "", 12345), "DE12345");
    EXPECT_EQ(ComposeHolderReference("US", "X", 4294967295u), "USX4294967295");
}

// Splitting does not undo composing exactly: leading zeros of the serial are lost and a lower-case
// country comes back in capitals. The serial starts after the last non-digit, so "X12345" gives
// 12345 although the country has already taken the "1".
TEST(HolderReference, SplitsAsTheImportsDo)
{
    struct Case {
        const char* reference;
        const char* country;
        const char* mnemonic;
        std::uint32_t serial;
    };
    const Case cases[] = {
        {"DECVCATEST00001", "DE", "CVCATEST", 1},
        {"DECVCA00001", "DE", "CVCA", 1},
        {"DEABC1", "DE", "ABC", 1},
        {"DEABCX", "DE", "ABC", 0},     // the last character is taken as the serial
        {"DE12345", "DE", "", 12345},
        {"DEX", "DE", "", 0},
        {"deOPRCVCA01", "DE", "OPRCVCA", 1},
        {"X12345", "X1", "2345", 12345}, // the first character is the only non-digit
        {"123456", "12", "kept", 0},     // no non-digit: the mnemonic keeps its value
        {"D", "D", "kept", 0},
    };
    for (const Case& c : cases) {
        // The three outputs start with marker values, so the table can tell a value that was
        // written from one left alone. For "123456" the serial becomes 0 while the mnemonic still
        // reads "kept".
        std::string country = "??";
        std::string mnemonic = "kept";
        std::uint32_t serial = 99;
        SplitHolderReference(c.reference, country, mnemonic, serial);
        EXPECT_EQ(country, c.country) << c.reference;
        EXPECT_EQ(mnemonic, c.mnemonic) << c.reference;
        EXPECT_EQ(serial, c.serial) << c.reference;
    }
}

TEST(DisplayDate, LocalAndUtcNameTheirOwnDay)
{
    // Berlin is one hour ahead of UTC on this date, as summer time starts only at the end of
    // March. The system's time zone data must know this name.
    ZoneGuard zone("Europe/Berlin");
    EXPECT_EQ(FormatDisplayDateUtc(Mar1st2010 + 4 * Day), "05.03.10");
    // 23:30 UTC is already the next day in Berlin.
    const std::int64_t lateEvening = Mar1st2010 + Day - 1800;
    EXPECT_EQ(FormatDisplayDateUtc(lateEvening), "01.03.10");
    EXPECT_EQ(FormatDisplayDate(lateEvening), "02.03.10");
}

// 2208988800 exceeds 2147483647, the signed 32-bit maximum. Cut to 32 bits it would become
// -2085978496, a moment in 1903, and the year would read 03.
TEST(DisplayDate, SixtyFourBitTimeStampsKeepTheirYear)
{
    ZoneGuard zone("UTC");
    // 1 January 2040, beyond the 32-bit range.
    EXPECT_EQ(FormatDisplayDate(2208988800), "01.01.40");
    EXPECT_EQ(FormatDisplayDateUtc(2208988800), "01.01.40");
}

TEST(DisplayDate, EmptyWhenTheTimeStampHasNoCalendarDate)
{
    // The year of this time stamp does not fit the int in the C calendar structure, so the
    // conversion fails. The formatters answer with an empty string.
    const std::int64_t far = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(FormatDisplayDate(far), "");
    EXPECT_EQ(FormatDisplayDateUtc(far), "");
    // Such an effective date fails the year rule.
    const auto failure = CheckIssueDates(IssueKind::CVCA, {far - 1, far});
    // The period is one second long and correctly ordered, so the rule on empty periods does not
    // hide the year rule.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->messageId, IDS_YEAR_BEFORE_2000);
}

// Only the forward slash separates folders: a path with backslashes comes back whole, and one
// ending in a slash gives an empty name.
TEST(KeyFileName, TakesThePartAfterTheLastSlash)
{
    EXPECT_EQ(KeyFileName("/home/ca/keys/DECVCATEST1.pkcs8"), "DECVCATEST1.pkcs8");
    EXPECT_EQ(KeyFileName("DECVCATEST1.pkcs8"), "DECVCATEST1.pkcs8");
    EXPECT_EQ(KeyFileName("C:\\k\\DECA1.pkcs8"), "C:\\k\\DECA1.pkcs8");
    EXPECT_EQ(KeyFileName(""), "");
    EXPECT_EQ(KeyFileName("/keys/"), "");
}

// The RSA size enters the names only for GenerateCvca, and then in all three files. Request marks
// just its output with _Req, so its key files are named as those of Generate.
TEST(IssueFileNames, FollowTheOperationAndFamily)
{
    struct Case {
        IssueOperation operation;
        bool rsa;
        int bits;
        const char* privateKey;
        const char* publicKey;
        const char* output;
    };
    const Case cases[] = {
        {IssueOperation::GenerateCvca, true, 2048, "/k/DECA1_RSA2048.pkcs8", "/k/DECA1_RSA2048.pub",
         "/k/DECA1_RSA2048.cvcert"},
        {IssueOperation::GenerateCvca, false, 0, "/k/DECA1.pkcs8", "/k/DECA1.pub", "/k/DECA1.cvcert"},
        {IssueOperation::Generate, true, 2048, "/k/DECA1.pkcs8", "/k/DECA1.pub", "/k/DECA1.cvcert"},
        {IssueOperation::Request, true, 1024, "/k/DECA1.pkcs8", "/k/DECA1.pub", "/k/DECA1_Req.cvcert"},
        {IssueOperation::Request, false, 0, "/k/DECA1.pkcs8", "/k/DECA1.pub", "/k/DECA1_Req.cvcert"},
    };
    for (const Case& c : cases) {
        const IssueFiles files = IssueFileNames(c.operation, "/k/DECA1", c.rsa, c.bits);
        EXPECT_EQ(files.privateKey, c.privateKey);
        EXPECT_EQ(files.publicKey, c.publicKey);
        EXPECT_EQ(files.output, c.output);
    }
    // The base is taken as chosen: no extension is added or removed.
    EXPECT_EQ(IssueFileNames(IssueOperation::Generate, "/ca/X.cvcert", false, 0).output, "/ca/X.cvcert.cvcert");
}

// Googletest builds a new fixture for each test, so the zone is set before the body runs and
// restored after it.
class DateRules : public ::testing::Test {
protected:
    // The expected texts contain formatted dates; fixing UTC keeps them the same on every machine.
    ZoneGuard m_zone{"UTC"};
    // The issuer's period, 01.03.10 to 01.03.11, since no 29 February falls in between. The IS
    // cases use it as the DV certificate's period.
    const Validity m_cvca{Mar1st2010, Mar1st2010 + 365 * Day};
};

// Equal dates already count as an empty period. The effective date lies on the issuer's own, so no
// issuer rule is broken here and the message can come only from the period rule.
TEST_F(DateRules, EveryKindRefusesAnEmptyPeriodFirst)
{
    for (const IssueKind kind : {IssueKind::CVCA, IssueKind::Link, IssueKind::DV, IssueKind::IS}) {
        const auto failure = CheckIssueDates(kind, {Mar1st2010, Mar1st2010}, m_cvca);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->messageId, IDS_EFFECTIVE_NOT_BEFORE_EXPIRY);
        EXPECT_EQ(FormatString(failure->messageId, failure->arguments),
                  "The certificates effective date (01.03.10) must be BEFORE the expiration date (01.03.10)");
    }
}

TEST_F(DateRules, EffectiveYearBefore2000IsRefusedWhateverTheExpiry)
{
    const std::int64_t dec1999 = 946598400; // 31 December 1999
    const auto failure = CheckIssueDates(IssueKind::CVCA, {dec1999, Mar1st2010}, {});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->messageId, IDS_YEAR_BEFORE_2000);
    EXPECT_TRUE(failure->arguments.empty());
    EXPECT_EQ(FormatString(failure->messageId, failure->arguments),
              "Since the year is encoded in two digits, it must be beyond the year 1999");
    // One day later is 1 January 2000, the first day that passes.
    EXPECT_FALSE(CheckIssueDates(IssueKind::CVCA, {dec1999 + Day, Mar1st2010}, {}));
}

// A start after the issuer's end also breaks the expiry rule for DV and IS, and the effective date
// is reported first. The other rows break one rule each. Link has no expiry row because that rule
// does not apply to it.
TEST_F(DateRules, IssuerRulesWithMessagesAndArguments)
{
    const std::int64_t before = Mar1st2010 - Day;      // 28.02.10
    const std::int64_t after = m_cvca.expiry + Day;     // 02.03.11
    const std::int64_t inside = Mar1st2010 + 10 * Day;  // 11.03.10
    struct Case {
        IssueKind kind;
        Validity subject;
        int message;
        const char* text;
    };
    const Case cases[] = {
        {IssueKind::Link, {after, after + Day}, IDS_LINK_EFFECTIVE_AFTER_CVCA_EXPIRY,
         "The effective date of the link certificate (02.03.11) must be before the expiration date (01.03.11) of "
         "the CVCA certificate"},
        {IssueKind::Link, {before, inside}, IDS_LINK_EFFECTIVE_BEFORE_CVCA_EFFECTIVE,
         "The effective date of the link certificate (28.02.10) must be after the effective date (01.03.10) of the "
         "CVCA certificate"},
        {IssueKind::DV, {after, after + Day}, IDS_DV_EFFECTIVE_AFTER_CVCA_EXPIRY,
         "The effective date of the DV certificate (02.03.11) must be before the expiration date (01.03.11) of the "
         "CVCA certificate"},
        {IssueKind::DV, {before, inside}, IDS_DV_EFFECTIVE_BEFORE_CVCA_EFFECTIVE,
         "The effective date of the DV certificate (28.02.10) must be after the effective date (01.03.10) of the "
         "CVCA certificate"},
        {IssueKind::DV, {inside, after}, IDS_DV_EXPIRY_AFTER_CVCA_EXPIRY,
         "The expiration date (02.03.11) of the DV certificate exceeds the expiration date (01.03.11) of the CVCA "
         "certificate."},
        {IssueKind::IS, {after, after + Day}, IDS_IS_EFFECTIVE_AFTER_DV_EXPIRY,
         "The effective date of the IS certificate (02.03.11) must be before the expiration date (01.03.11) of the "
         "DV certificate"},
        {IssueKind::IS, {before, inside}, IDS_IS_EFFECTIVE_BEFORE_DV_EFFECTIVE,
         "The effective date of the IS certificate (28.02.10) must be after the effective date (01.03.10) of the DV "
         "certificate"},
        {IssueKind::IS, {inside, after}, IDS_IS_EXPIRY_AFTER_DV_EXPIRY,
         "The expiration date (02.03.11) of the IS certificate exceeds the expiration date (01.03.11) of the DV "
         "certificate."},
    };
    for (const Case& c : cases) {
        const auto failure = CheckIssueDates(c.kind, c.subject, m_cvca);
        // Stops at the first row without a failure, since the next lines dereference the result.
        ASSERT_TRUE(failure) << c.message;
        EXPECT_EQ(failure->messageId, c.message);
        EXPECT_EQ(FormatString(failure->messageId, failure->arguments), c.text);
    }
}

TEST_F(DateRules, EveryFailedRuleInOrderTheFirstStopsAPage)
{
    // Starts one day after the issuer's end and ends two days after it, so it breaks two DV rules
    // at once. IssueDateFailures lists both in rule order, while CheckIssueDates reports only the
    // first.
    const Validity late{m_cvca.expiry + Day, m_cvca.expiry + 2 * Day};
    std::vector<DateRule> rules;
    for (const DateRuleFailure& failure : IssueDateFailures(IssueKind::DV, late, m_cvca))
        rules.push_back(failure.rule);
    EXPECT_EQ(rules, (std::vector<DateRule>{DateRule::EffectiveAfterIssuerExpiry, DateRule::ExpiryAfterIssuerExpiry}));
    EXPECT_EQ(CheckIssueDates(IssueKind::DV, late, m_cvca)->messageId, IDS_DV_EFFECTIVE_AFTER_CVCA_EXPIRY);

    // Equal dates one day before the issuer's start break the period rule and an issuer rule,
    // which shows that the first failure does not end the list.
    const Validity empty{Mar1st2010 - Day, Mar1st2010 - Day};
    const std::vector<DateRuleFailure> link = IssueDateFailures(IssueKind::Link, empty, m_cvca);
    // Must stop the test on a wrong size, because the entries are read by index below.
    ASSERT_EQ(link.size(), 2u);
    EXPECT_EQ(link[0].rule, DateRule::EffectiveNotBeforeExpiry);
    EXPECT_EQ(link[1].rule, DateRule::EffectiveBeforeIssuerEffective);
    EXPECT_EQ(link[1].messageId, IDS_LINK_EFFECTIVE_BEFORE_CVCA_EFFECTIVE);
    EXPECT_TRUE(IssueDateFailures(IssueKind::IS, {m_cvca.effective, m_cvca.expiry}, m_cvca).empty());
}

TEST_F(DateRules, IssuerBoundsThemselvesPass)
{
    for (const IssueKind kind : {IssueKind::Link, IssueKind::DV, IssueKind::IS}) {
        EXPECT_FALSE(CheckIssueDates(kind, {m_cvca.effective, m_cvca.expiry}, m_cvca));
        // The effective date may equal the issuer's expiry (a one-second certificate).
        const auto atExpiry = CheckIssueDates(kind, {m_cvca.expiry, m_cvca.expiry + 1}, m_cvca);
        // The expiry lies one second beyond the issuer's. That is enough to refuse DV and IS,
        // while Link has no such limit.
        if (kind == IssueKind::Link)
            EXPECT_FALSE(atExpiry);
        else
            ASSERT_TRUE(atExpiry); // its expiry then exceeds the issuer's
    }
    // A link certificate may outlive the CVCA certificate; a CVCA has no issuer at all.
    EXPECT_FALSE(CheckIssueDates(IssueKind::Link, {m_cvca.expiry, m_cvca.expiry + 365 * Day}, m_cvca));
    EXPECT_FALSE(CheckIssueDates(IssueKind::CVCA, {Mar1st2010, Mar1st2010 + 3650 * Day}));
}

// The message ids are written as numbers, so renumbering the string table shows up here. They do
// not follow the order of the kinds.
TEST(ProcedureTexts, FailureMessagesAndDialogs)
{
    EXPECT_EQ(GenerateFailureMessage(IssueKind::CVCA), 143);
    EXPECT_EQ(GenerateFailureMessage(IssueKind::Link), 142);
    EXPECT_EQ(GenerateFailureMessage(IssueKind::DV), 141);
    EXPECT_EQ(GenerateFailureMessage(IssueKind::IS), 144);

    // The chosen name is a base to which IssueFileNames adds its endings. A default extension
    // would end up doubled, as in X.cvcert.cvcert, so the dialog has none.
    const FileDialogRequest save = IssueSaveDialog("DECVCATEST1");
    EXPECT_FALSE(save.open);
    EXPECT_EQ(save.initialName, "DECVCATEST1");
    EXPECT_TRUE(save.defaultExtension.empty());
    EXPECT_TRUE(save.filter.empty());
    // Here the dialog names the finished file, so the extension is already part of the initial
    // name.
    const FileDialogRequest requestSave = RequestCertificateSaveDialog("DEDV1");
    EXPECT_FALSE(requestSave.open);
    EXPECT_TRUE(requestSave.overwritePrompt);
    EXPECT_EQ(requestSave.initialName, "DEDV1.cvcert");
    EXPECT_EQ(PrivateKeyOpenDialog().filter, "pkcs8 (*.pkcs8)|*.pkcs8|all (*.*)|*.*||");
    EXPECT_EQ(PrivateKeyOpenDialog().defaultExtension, "pkcs8");
}

} // namespace
