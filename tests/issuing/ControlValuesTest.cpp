#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "issuing/frontend/ControlValues.h"

// Lists are ordered as the window orders them: by the text in lower case, then, for texts that
// differ only in case, upper case first.
TEST(ControlValues, ListsSortIgnoringCaseThenUpperCaseFirst)
{
    const struct {
        const char* left;
        const char* right;
        bool before;
    } pairs[] = {
        {"a", "B", true},      {"B", "a", false},   {"AB", "ab", true},  {"ab", "AB", false},
        {"a", "ab", true},     {"ab", "a", false},  {"", "a", true},     {"a", "a", false},
        {"Brainpool P256R1", "brainpool P256T1", true}, {"NIST P-521", "Brainpool P512R1", false},
    };
    for (const auto& pair : pairs)
        EXPECT_EQ(ControlValues::ListOrder(pair.left, pair.right), pair.before) << pair.left << " / " << pair.right;

    ControlValues values;
    values.ResetList(1, {"secp192r1", "Brainpool P256R1", "brainpool P192R1", "2048", "BRAINPOOL P192R1"});
    EXPECT_EQ(values.GetItems(1), (std::vector<std::string>{"2048", "BRAINPOOL P192R1", "brainpool P192R1",
                                                            "Brainpool P256R1", "secp192r1"}));
}
