/*
 * Feeds date texts to the command line and tells a refused date from a command that fails for
 * another reason. A refusal is exit status 2 plus an error that names the option and quotes the
 * text as typed. A table drives --at of verify; two bad dates then go through the issuing options.
 */
#include <string>
#include <utility>

#include "cli/CliRunner.h"

namespace {

class DateOption : public CliTest {};

// The leap day rows cover the century rule: 2000 divides by 400 and has a 29 February, 2100
// divides only by 100 and has none.
struct DateText {
    const char* text;
    bool accepted;
};

// One row per way of writing a date, good or bad: digits exactly where the format has
// them, every field within its range, offsets within 14 hours of UTC.
const DateText DateTexts[] = {
    {"2026-06-01", true},
    {"2026-06-01T10:05", true},
    {"2026-06-01T23:59:59", true},
    {"2026-06-01T00:00:00Z", true},
    {"2026-06-01T10:05+14:00", true},
    {"2026-06-01T10:05-12:30", true},
    {"2028-02-29", true},
    {"2000-02-29", true},
    {"2026-12- 1", false},
    {"2026-12-+1", false},
    {"2026-1-01", false},
    {"2026-06-01T10:-5", false},
    {"2026-06-01T10: 5", false},
    {"2026-06-01T1:05", false},
    {"2026-06-01T10:05:+1", false},
    {"2026-06-01T10:05+99:99", false},
    {"2026-06-01T10:05+14:01", false},
    {"2026-06-01T10:05+02:60", false},
    {"2026-06-01T10:05+0200", false},
    {"2026-06-01T10:05+-1:00", false},
    {"2026-06-01T10:05Z ", false},
    {"2026-06-01T24:00", false},
    {"2026-06-01T10:60", false},
    {"2026-06-01T10:05:60", false},
    {"2026-00-10", false},
    {"2026-13-10", false},
    {"2026-06-00", false},
    {"2026-06-31", false},
    {"2026-02-29", false},
    {"2100-02-29", false},
    {"2026-06-01 10:05", false},
    {"2026-06-01T", false},
    {"+026-06-01", false},
};

TEST_F(DateOption, TakesOnlyRealDatesAndTimes)
{
    MakeCvca();
    for (const DateText& row : DateTexts) {
        // Shell rather than Cli, because TZ has to stand before the program's path; it keeps the
        // machine's time zone out of the result. The single quotes keep a text with a space, such
        // as "2026-12- 1", one argument.
        const Result result = Shell("TZ=UTC '" KESTRUM_CLI "' verify --at '" + std::string(row.text) + "' CVCA.cvcert");
        if (row.accepted) {
            // Success is not required: 2000-02-29 is a real date but lies before the CVCA's first
            // day, 2026-01-01.
            EXPECT_NE(result.status, 2) << row.text << '\n' << result.err;
            EXPECT_EQ(result.err.find("--at"), std::string::npos) << row.text << '\n' << result.err;
        } else {
            EXPECT_EQ(result.status, 2) << row.text << '\n' << result.out;
            EXPECT_NE(result.err.find("--at: \"" + std::string(row.text) + "\""), std::string::npos)
                << row.text << '\n' << result.err;
        }
    }
}

// The issuing dates are read as --at is.
TEST_F(DateOption, IssuingDatesAreReadAlike)
{
    for (const auto& [option, text] : {std::pair{"--effective", "2026-02-30"}, std::pair{"--expiry", "2028-12-31T10:-5"}}) {
        const Result result = Cli(std::string("cvca generate --out CVCA ") + option + " '" + text + "'");
        EXPECT_EQ(result.status, 2) << option;
        EXPECT_NE(result.err.find(std::string(option) + ": \"" + text + "\""), std::string::npos) << result.err;
    }
    // No CVCA was made beforehand, so a certificate here could only come from one of the refused
    // commands.
    EXPECT_FALSE(Exists("CVCA.cvcert"));
}

} // namespace
