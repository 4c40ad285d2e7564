/*
 * Tests the validity dates of a certificate to be issued, first by themselves and then against its
 * issuer's period. IssueDateFailures collects every broken rule, taking the message ids for the
 * issuer rules from a table with one row per kind, and CheckIssueDates returns the first of them.
 * The order in which failures are added therefore decides which one a caller of CheckIssueDates
 * sees.
 */
#include "issuing/rules/IssueRules.h"

#include <ctime>

#include "codec/CVDate.h"
#include "issuing/display/DisplayText.h"
#include "issuing/display/StringTable.h"

namespace {

// The rules against the issuer of one kind: the message of each, 0 where the kind has none.
struct IssuerRules {
    IssueKind kind;
    int effectiveAfterIssuerExpiry;
    int effectiveBeforeIssuerEffective;
    int expiryAfterIssuerExpiry;
};

// CVCA has no row, so the loop over this table adds nothing for it and its issuer argument goes
// unused. The 0 for a link lets it expire after the issuer.
const IssuerRules IssuerRuleTable[] = {
    {IssueKind::Link, IDS_LINK_EFFECTIVE_AFTER_CVCA_EXPIRY, IDS_LINK_EFFECTIVE_BEFORE_CVCA_EFFECTIVE, 0},
    {IssueKind::DV, IDS_DV_EFFECTIVE_AFTER_CVCA_EXPIRY, IDS_DV_EFFECTIVE_BEFORE_CVCA_EFFECTIVE,
     IDS_DV_EXPIRY_AFTER_CVCA_EXPIRY},
    {IssueKind::IS, IDS_IS_EFFECTIVE_AFTER_DV_EXPIRY, IDS_IS_EFFECTIVE_BEFORE_DV_EFFECTIVE,
     IDS_IS_EXPIRY_AFTER_DV_EXPIRY},
};

DateRuleFailure Failure(DateRule rule, int messageId, std::int64_t first, std::int64_t second)
{
    // The days fill the message's placeholders in this order, the subject's date first in the
    // rules against the issuer.
    return {rule, messageId, {FormatDay(first), FormatDay(second)}};
}

} // namespace

std::vector<DateRuleFailure> IssueDateFailures(IssueKind kind, const Validity& subject, const Validity& issuer)
{
    std::vector<DateRuleFailure> failures;
    // Equal time stamps fail too: a period must have some length.
    if (subject.effective >= subject.expiry)
        failures.push_back(Failure(DateRule::EffectiveNotBeforeExpiry, IDS_EFFECTIVE_NOT_BEFORE_EXPIRY,
                                   subject.effective, subject.expiry));

    const auto effective = static_cast<std::time_t>(subject.effective);
    std::tm local{};
    // The year is that of local time, so the machine's time zone matters around New Year:
    // 1999-12-31 23:30 UTC already counts as 2000 one hour east. tm_year counts from 1900, and a
    // time stamp that cannot be converted fails the rule as well.
    if (localtime_r(&effective, &local) == nullptr || local.tm_year + 1900 < CCVDate::FirstYear)
        failures.push_back({DateRule::EffectiveYearBeforeFirst, IDS_YEAR_BEFORE_2000, {}});

    for (const IssuerRules& rules : IssuerRuleTable) {
        if (rules.kind != kind)
            continue;
        // The comparisons with the issuer are strict, so a certificate may start at the very
        // second its issuer starts or expires, and may end together with it.
        if (subject.effective > issuer.expiry)
            failures.push_back(Failure(DateRule::EffectiveAfterIssuerExpiry, rules.effectiveAfterIssuerExpiry,
                                       subject.effective, issuer.expiry));
        if (subject.effective < issuer.effective)
            failures.push_back(Failure(DateRule::EffectiveBeforeIssuerEffective, rules.effectiveBeforeIssuerEffective,
                                       subject.effective, issuer.effective));
        if (rules.expiryAfterIssuerExpiry != 0 && subject.expiry > issuer.expiry)
            failures.push_back(Failure(DateRule::ExpiryAfterIssuerExpiry, rules.expiryAfterIssuerExpiry,
                                       subject.expiry, issuer.expiry));
    }
    return failures;
}

std::optional<DateRuleFailure> CheckIssueDates(IssueKind kind, const Validity& subject, const Validity& issuer)
{
    const std::vector<DateRuleFailure> failures = IssueDateFailures(kind, subject, issuer);
    if (failures.empty())
        return std::nullopt;
    return failures.front();
}
