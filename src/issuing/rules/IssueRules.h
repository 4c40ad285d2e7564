#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The date rules a certificate must meet before it is issued, and the validity periods the
// pages propose. Time stamps are seconds since 1970 UTC.

// Which certificate is issued: it selects the date rules against the issuer.
enum class IssueKind { CVCA, Link, DV, IS };

// A validity period.
struct Validity {
    std::int64_t effective = 0;
    std::int64_t expiry = 0;
};

constexpr std::int64_t SecondsPerDay = 86400;
// A new trust point proposes its first DV certificates for 95 days from its start.
constexpr std::int64_t NextDvValidity = 95 * SecondsPerDay;
// The next DV certificate starts 5 days before the issued one expires.
constexpr std::int64_t NextDvOverlap = 5 * SecondsPerDay;
// A DV certificate's IS certificates run for 33 days from its start.
constexpr std::int64_t IsValidity = 33 * SecondsPerDay;
// The next IS certificate starts 2 days before the last one expires and runs 33 days.
constexpr std::int64_t NextIsOverlap = 2 * SecondsPerDay;
constexpr std::int64_t NextIsValidity = 33 * SecondsPerDay;
// The next link starts 14 days before the current CVCA expires and runs for 365 days.
constexpr std::int64_t LinkOverlap = 14 * SecondsPerDay;
constexpr std::int64_t LinkValidity = 365 * SecondsPerDay;

// The date rules, in the order they are tested.
enum class DateRule {
    EffectiveNotBeforeExpiry,
    EffectiveYearBeforeFirst,
    EffectiveAfterIssuerExpiry,
    EffectiveBeforeIssuerEffective,
    ExpiryAfterIssuerExpiry,
};
// A failed date rule: the string table entry and its "%s" arguments (FormatDay texts).
struct DateRuleFailure {
    DateRule rule = DateRule::EffectiveNotBeforeExpiry;
    int messageId = 0;
    std::vector<std::string> arguments;
};
// The date rules of a kind, in order: effective before expiry (130), effective year from
// 2000 on (131), then the rules against the issuer (link 132, 133; DV 135, 136, 134;
// IS 138, 139, 137). The CVCA kind has no issuer. The pages stop at the first failure;
// a chain check reports them all.
std::vector<DateRuleFailure> IssueDateFailures(IssueKind kind, const Validity& subject, const Validity& issuer = {});
std::optional<DateRuleFailure> CheckIssueDates(IssueKind kind, const Validity& subject,
                                               const Validity& issuer = {});
