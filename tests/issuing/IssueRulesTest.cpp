/*
 * Checks the date rules a certificate has to pass before it is issued, along with the messages
 * they produce. IssueDateFailures collects every broken rule in a fixed order, and CheckIssueDates
 * gives the first of them or nothing. The tests fix that order, the texts with their dates filled
 * in, and the exact bounds where a rule starts to fail. One issuer period serves all kinds: it
 * stands for the CVCA certificate under a link or DV, and for the DV under an IS.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DateTestSupport.h"
#include "issuing/rules/IssueRules.h"
#include "issuing/display/StringTable.h"

namespace {

class DateRules : public ::testing::Test {
protected:
    // Pins the time zone, because the same second can fall on another day or year elsewhere, which
    // would change the dates in the texts and the year 2000 bound.
    ZoneGuard m_zone{"UTC"};
    // Runs from 1 March 2010 to 1 March 2011, as no leap day lies between.
    const Validity m_cvca{Mar1st2010, Mar1st2010 + 365 * Day};
};

TEST_F(DateRules, EveryKindRefusesAnEmptyPeriodFirst)
{
    for (const IssueKind kind : {IssueKind::CVCA, IssueKind::Link, IssueKind::DV, IssueKind::IS}) {
        // Equal dates already count as empty: the effective date must be strictly earlier than the
        // expiry.
        const auto failure = CheckIssueDates(kind, {Mar1st2010, Mar1st2010}, m_cvca);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->messageId, IDS_EFFECTIVE_NOT_BEFORE_EXPIRY);
        EXPECT_EQ(FormatString(failure->messageId, failure->arguments),
                  "The certificates effective date (2010-03-01) must be BEFORE the expiration date (2010-03-01)");
    }
}

TEST_F(DateRules, EffectiveYearBefore2000IsRefusedWhateverTheExpiry)
{
    const std::int64_t dec1999 = 946598400; // 31 December 1999
    // The expiry in 2010 is in order, so the refusal rests on the effective year alone. The empty
    // issuer period does no harm, since a CVCA is not measured against one.
    const auto failure = CheckIssueDates(IssueKind::CVCA, {dec1999, Mar1st2010}, {});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->messageId, IDS_YEAR_BEFORE_2000);
    EXPECT_TRUE(failure->arguments.empty());
    EXPECT_EQ(FormatString(failure->messageId, failure->arguments),
              "Since the year is encoded in two digits, it must be beyond the year 1999");
    // One day later is 1 January 2000, the first day accepted.
    EXPECT_FALSE(CheckIssueDates(IssueKind::CVCA, {dec1999 + Day, Mar1st2010}, {}));
}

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
    // For a DV or IS, the period from after to after + Day breaks two rules, since its expiry is
    // late as well; the text expected is that of the effective date, which is checked first. A
    // link has no rule on the issuer's expiry for its own expiry, hence two cases instead of
    // three.
    const Case cases[] = {
        {IssueKind::Link, {after, after + Day}, IDS_LINK_EFFECTIVE_AFTER_CVCA_EXPIRY,
         "The effective date of the link certificate (2011-03-02) must be before the expiration date (2011-03-01) of "
         "the CVCA certificate"},
        {IssueKind::Link, {before, inside}, IDS_LINK_EFFECTIVE_BEFORE_CVCA_EFFECTIVE,
         "The effective date of the link certificate (2010-02-28) must be after the effective date (2010-03-01) of the "
         "CVCA certificate"},
        {IssueKind::DV, {after, after + Day}, IDS_DV_EFFECTIVE_AFTER_CVCA_EXPIRY,
         "The effective date of the DV certificate (2011-03-02) must be before the expiration date (2011-03-01) of the "
         "CVCA certificate"},
        {IssueKind::DV, {before, inside}, IDS_DV_EFFECTIVE_BEFORE_CVCA_EFFECTIVE,
         "The effective date of the DV certificate (2010-02-28) must be after the effective date (2010-03-01) of the "
         "CVCA certificate"},
        {IssueKind::DV, {inside, after}, IDS_DV_EXPIRY_AFTER_CVCA_EXPIRY,
         "The expiration date (2011-03-02) of the DV certificate exceeds the expiration date (2011-03-01) of the CVCA "
         "certificate."},
        {IssueKind::IS, {after, after + Day}, IDS_IS_EFFECTIVE_AFTER_DV_EXPIRY,
         "The effective date of the IS certificate (2011-03-02) must be before the expiration date (2011-03-01) of the "
         "DV certificate"},
        {IssueKind::IS, {before, inside}, IDS_IS_EFFECTIVE_BEFORE_DV_EFFECTIVE,
         "The effective date of the IS certificate (2010-02-28) must be after the effective date (2010-03-01) of the DV "
         "certificate"},
        {IssueKind::IS, {inside, after}, IDS_IS_EXPIRY_AFTER_DV_EXPIRY,
         "The expiration date (2011-03-02) of the IS certificate exceeds the expiration date (2011-03-01) of the DV "
         "certificate."},
    };
    for (const Case& c : cases) {
        const auto failure = CheckIssueDates(c.kind, c.subject, m_cvca);
        // Stops here on a missing failure, as the lines below dereference it.
        ASSERT_TRUE(failure) << c.message;
        EXPECT_EQ(failure->messageId, c.message);
        EXPECT_EQ(FormatString(failure->messageId, failure->arguments), c.text);
    }
}

TEST_F(DateRules, EveryFailedRuleInOrderTheFirstStopsAPage)
{
    // From 2 to 3 March 2011, so both dates lie past the issuer's expiry and two rules fail
    // together.
    const Validity late{m_cvca.expiry + Day, m_cvca.expiry + 2 * Day};
    std::vector<DateRule> rules;
    for (const DateRuleFailure& failure : IssueDateFailures(IssueKind::DV, late, m_cvca))
        rules.push_back(failure.rule);
    EXPECT_EQ(rules, (std::vector<DateRule>{DateRule::EffectiveAfterIssuerExpiry, DateRule::ExpiryAfterIssuerExpiry}));
    EXPECT_EQ(CheckIssueDates(IssueKind::DV, late, m_cvca)->messageId, IDS_DV_EFFECTIVE_AFTER_CVCA_EXPIRY);

    // Both dates are 28 February 2010: the period is empty and also starts before the issuer's,
    // which gives two failures in that order.
    const Validity empty{Mar1st2010 - Day, Mar1st2010 - Day};
    const std::vector<DateRuleFailure> link = IssueDateFailures(IssueKind::Link, empty, m_cvca);
    // The size is asserted first because the elements are then read by index.
    ASSERT_EQ(link.size(), 2u);
    EXPECT_EQ(link[0].rule, DateRule::EffectiveNotBeforeExpiry);
    EXPECT_EQ(link[1].rule, DateRule::EffectiveBeforeIssuerEffective);
    EXPECT_EQ(link[1].messageId, IDS_LINK_EFFECTIVE_BEFORE_CVCA_EFFECTIVE);
    EXPECT_TRUE(IssueDateFailures(IssueKind::IS, {m_cvca.effective, m_cvca.expiry}, m_cvca).empty());
}

TEST_F(DateRules, IssuerBoundsThemselvesPass)
{
    for (const IssueKind kind : {IssueKind::Link, IssueKind::DV, IssueKind::IS}) {
        // Both bounds are inclusive: a subject may have exactly its issuer's period.
        EXPECT_FALSE(CheckIssueDates(kind, {m_cvca.effective, m_cvca.expiry}, m_cvca));
        // The effective date may equal the issuer's expiry (a one-second certificate).
        const auto atExpiry = CheckIssueDates(kind, {m_cvca.expiry, m_cvca.expiry + 1}, m_cvca);
        // The expiry is one second past the issuer's. That fails a DV or an IS, but a link has no
        // such rule and passes.
        if (kind == IssueKind::Link)
            EXPECT_FALSE(atExpiry);
        else
            ASSERT_TRUE(atExpiry); // its expiry then exceeds the issuer's
    }
    // A link certificate may outlive the CVCA certificate; a CVCA has no issuer at all.
    EXPECT_FALSE(CheckIssueDates(IssueKind::Link, {m_cvca.expiry, m_cvca.expiry + 365 * Day}, m_cvca));
    // The issuer argument can be left out for a CVCA, and a period of 3650 days meets no upper
    // limit.
    EXPECT_FALSE(CheckIssueDates(IssueKind::CVCA, {Mar1st2010, Mar1st2010 + 3650 * Day}));
}

} // namespace
