#include <string>

#include <gtest/gtest.h>

#include "issuing/display/DisplayText.h"

// The texts of a certificate description are shown as their characters; what would change
// the lines or the direction of what follows, and bytes that are no UTF-8, stay escaped.
TEST(DisplayText, ShowsUtf8TextsAsTheirCharacters)
{
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"M\xC3\xBCller \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x94\x91", "M\xC3\xBCller \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x94\x91"},
        {"a\nsubjectName\tX", "a\\x0Asubject" "Name\\x09X"},
        {"back\\slash \x7F", "back\\\\slash \\x7F"},
        {"\xC2\x85 \xE2\x80\xAE \xE2\x81\xA6 \xE2\x80\x8F \xE2\x80\xA8", "\\u0085 \\u202E \\u2066 \\u200F \\u2028"},
        {"Gr\xFCn \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80", "Gr\\xFCn \\xC0\\xAF \\xED\\xA0\\x80 \\xF4\\x90\\x80\\x80"},
        {"cut \xE2\x82", "cut \\xE2\\x82"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapeUtf8Text(c.text), c.shown) << EscapeText(c.text);
}
