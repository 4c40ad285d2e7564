#include <gtest/gtest.h>

#include <map>
#include <string>

#include "codec/CVHolderAuth.h"
#include "issuing/rules/SigningSummary.h"
#include "support/LocalTime.h"
#include "text/DisplayLanguage.h"

namespace {

// The German texts the summary of a self-signed CVCA needs, as the window's translator gives them.
const std::map<std::string, std::string> German = {
    {"Valid: %1 to %2", "Gültig: %1 bis %2"},
    {"Signed with: %1", "Signiert mit: %1"},
    {"the new key itself", "der neue Schlüssel selbst"},
};

struct SummaryCase {
    int language;
    std::string signingKey;
    std::string validLine;
    std::string signedLine;
};

class SigningSummaryTest : public testing::TestWithParam<SummaryCase> {
protected:
    void TearDown() override { SetDisplayLanguage(halvern::LanguageEnglish, {}); }
};

// The dates are written as everywhere else in the language, and the words standing for the
// signing key are the display language's, not escaped like a file name.
TEST_P(SigningSummaryTest, DatesAndTheSigningKeyInTheDisplayLanguage)
{
    const SummaryCase& row = GetParam();
    if (row.language == halvern::LanguageGerman)
        SetDisplayLanguage(halvern::LanguageGerman, [](const char* english) {
            const auto found = German.find(english);
            return found == German.end() ? std::string(english) : found->second;
        });
    SigningSummary summary;
    summary.holder = "DECVCA00001";
    summary.car = "DECVCA00001";
    summary.role = RoleCVCA;
    summary.validity = {LocalTime(2027, 1, 3, 12), LocalTime(2028, 1, 3, 12)};
    summary.algorithm = SignatureAlgorithm::EcdsaSha256;
    summary.key = "a new key";
    summary.signingKey = row.signingKey;
    const std::string text = SigningSummaryText(summary);
    EXPECT_NE(text.find("\r\n" + row.validLine + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n" + row.signedLine), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SigningSummaryTest,
    testing::Values(SummaryCase{halvern::LanguageEnglish, "", "Valid: 2027-01-03 to 2028-01-03", "Signed with: the new key itself"},
                    SummaryCase{halvern::LanguageEnglish, "CVCA.pkcs8", "Valid: 2027-01-03 to 2028-01-03", "Signed with: CVCA.pkcs8"},
                    SummaryCase{halvern::LanguageGerman, "", "Gültig: 03.01.2027 bis 03.01.2028",
                                "Signiert mit: der neue Schlüssel selbst"}));

} // namespace
