/*
 * Holds CConfigLine, which parses and edits one line of a configuration file, to its rules using
 * strings alone. A table of line texts goes through the constructor, and the reported kind, name
 * and value are compared with the expected ones. The other tests replace a value and reread the
 * same object, and send awkward texts through Escape and back through parsing, so that writing and
 * reading must agree.
 */
#include <gtest/gtest.h>

#include "config/ConfigLine.h"

namespace {

enum Kind { Other, Header, KeyLine };

// For Header only name is compared, for KeyLine both strings, for Other neither.
struct LineCase {
    const char* text;
    Kind kind;
    const char* name; // section name or key
    const char* value;
};

// Near neighbours differ: a lone backslash at the end is dropped after a bare v but kept after an
// open quote; "k =" is a key with an empty value, while "a=" is no key line; "[S = 1", lacking its
// bracket, is a key named "[S".
const LineCase LineCases[] = {
    {"k = v # note", KeyLine, "k", "v"},
    {"k = \"v # w\"", KeyLine, "k", "v # w"},
    {"k = a\\#b", KeyLine, "k", "a#b"},
    {"k = \"a\\nb\"", KeyLine, "k", "a\\nb"},
    {"k = v\\", KeyLine, "k", "v"},
    {"k = \"v\\", KeyLine, "k", "v\\"},
    {"k = a\\\\b\\\"c\\=d", KeyLine, "k", "a\\b\"c=d"},
    {"k = \"  x  \"  ", KeyLine, "k", "  x  "},
    {"  key  =  a = b  ", KeyLine, "key", "a = b"},
    {"k = v\r", KeyLine, "k", "v"},
    {"\tk\t=\tv\t", KeyLine, "k", "v"},
    {"a=b", KeyLine, "a", "b"},
    {"k = ", KeyLine, "k", ""},
    {"k =", KeyLine, "k", ""},
    {"=ab", KeyLine, "", "ab"},
    {"k\\=x = 1", KeyLine, "k=x", "1"},
    {"\"k=x\" = 1", KeyLine, "k=x", "1"},
    {"k = 1 # = 2", KeyLine, "k", "1"},
    {"a=", Other, "", ""},
    {"#k = v", Other, "", ""},
    {"   # comment", Other, "", ""},
    {"", Other, "", ""},
    {"just words", Other, "", ""},
    {"k \"= v\"", Other, "", ""},
    {"[S]", Header, "S", ""},
    {"[ S ]", Header, "S", ""},
    {"  [S]  # comment", Header, "S", ""},
    {"[]", Header, "", ""},
    {"[a=b]", Header, "a=b", ""},
    {"[\"a b\"]", Header, "a b", ""},
    {"[S]x", Other, "", ""},
    {"[", Other, "", ""},
    {"[S = 1", KeyLine, "[S", "1"},
};

TEST(ConfigLine, ReadsKindNameAndValueByTheLineRules)
{
    for (const LineCase& c : LineCases) {
        const CConfigLine line(c.text);
        EXPECT_EQ(line.IsSection(), c.kind == Header) << c.text;
        EXPECT_EQ(line.IsKey(), c.kind == KeyLine) << c.text;
        if (c.kind == Header) {
            EXPECT_EQ(line.Section(), c.name) << c.text;
        }
        if (c.kind == KeyLine) {
            EXPECT_EQ(line.Key(), c.name) << c.text;
            EXPECT_EQ(line.Value(), c.value) << c.text;
        }
    }
}

TEST(ConfigLine, ReplacesTheValueInPlaceAndRereadsTheNewText)
{
    // Only the value is exchanged, together with its own quotes and escapes. In a\#b#c the first #
    // is escaped and belongs to the value, the second opens the comment, so new#c remains.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"k = old   # note", "k = new   # note"},
        {"k = ", "k = new"},
        {"k =", "k =new"},
        {"  k\t=\t\"a # b\"  # c", "  k\t=\tnew  # c"},
        {"k = a\\#b#c", "k = new#c"},
        {"k\\= = old", "k\\= = new"},
    };
    for (const auto& c : cases) {
        CConfigLine line(c.before);
        ASSERT_TRUE(line.IsKey()) << c.before;
        line.SetValue("new");
        EXPECT_EQ(line.Text(), c.after);
        EXPECT_EQ(line.Value(), "new") << c.after;
    }
}

TEST(ConfigLine, EscapedTextReadsBackAsItWas)
{
    // The explicit length 8 carries the text past its zero byte; without it the string would end
    // after "nul".
    const std::string texts[] = {
        "",          "plain",      "a#b",        "\"quoted\"", "back\\slash\\", "C:\\keys\\ca.pkcs8",
        "  lead",    "trail  ",    "   ",        " \t both\t", "a\"#\\ mix",    "x = y # z",
        "[S]",       "\\",         "\"",         "#",          "\v\f",          std::string("nul\0byte", 8),
        "\xE4\xF6\xFC",
    };
    for (const std::string& text : texts) {
        const std::string escaped = CConfigLine::Escape(text);
        // The second spelling puts a comment right behind the escaped text, so blanks at its edges
        // and any # must survive trimming and comment removal.
        for (const std::string& lineText : {"k = " + escaped, "key=" + escaped + "  # comment"}) {
            const CConfigLine line(lineText);
            ASSERT_TRUE(line.IsKey()) << lineText;
            EXPECT_EQ(line.Value(), text) << lineText;
        }
        CConfigLine replaced("k = old # comment");
        replaced.SetValue(escaped);
        EXPECT_EQ(replaced.Value(), text) << replaced.Text();
    }
}

TEST(ConfigLine, EscapeLeavesPlainTextAndDoublesBackslashes)
{
    EXPECT_EQ(CConfigLine::Escape("CVCATEST"), "CVCATEST");
    EXPECT_EQ(CConfigLine::Escape("a b=c"), "a b=c");
    EXPECT_EQ(CConfigLine::Escape("C:\\keys\\ca.pkcs8"), "C:\\\\keys\\\\ca.pkcs8");
    // Blanks at the edges are quoted and # gets a backslash, so four characters become nine.
    EXPECT_EQ(CConfigLine::Escape(" x# "), "\" \"x\\#\" \"");
}

} // namespace
