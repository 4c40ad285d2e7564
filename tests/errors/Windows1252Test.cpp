/*
 * Checks the conversion from Windows-1252 to UTF-8, first on chosen bytes and then on German
 * library messages, which GetMessage returns in single bytes.
 */
#include <gtest/gtest.h>

#include "errors/ExceptionTmpl.h"
#include "text/Windows1252.h"

using namespace halvern;

TEST(Windows1252, ConvertsEveryRangeToUtf8)
{
    // Bytes from A0 up keep their number as code point, so FC becomes U+00FC, while 80 to 9F need
    // a table: 80 becomes U+20AC. The explicit length of 3 keeps the zero byte, where a plain
    // literal would end.
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"plain ASCII %", "plain ASCII %"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xFC\xE4\xF6\xDC\xC4\xD6\xDF", "\u00FC\u00E4\u00F6\u00DC\u00C4\u00D6\u00DF"},
        {"\x80", "\u20AC"},
        {"\x9F", "\u0178"},
        {"\x8A\x9A", "\u0160\u0161"},
        {"\xA0\xFF", "\u00A0\u00FF"},
        // Bytes without a character in the code page.
        {"\x81\x8D\x8F\x90\x9D", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Windows1252ToUtf8(c.in), c.out) << c.in;
}

TEST(Windows1252, GermanMessagesAreSingleBytesAndConvert)
{
    // Comparing the raw bytes first shows that the umlauts are not UTF-8 already.
    const std::string certificate = CCVCertException("a.cpp", 1, 11).GetMessage(LanguageGerman);
    EXPECT_EQ(certificate, "Nicht gen\xFCgend Bytes im Puffer vorhanden oder Data Objekt l\xE4nge ung\xFCltig.");
    EXPECT_EQ(Windows1252ToUtf8(certificate),
              "Nicht gen\u00FCgend Bytes im Puffer vorhanden oder Data Objekt l\u00E4nge ung\u00FCltig.");

    const std::string key = CKeyHolderException("a.cpp", 1, 20).GetMessage(LanguageGerman);
    EXPECT_EQ(key, "Domain Parameter k\xF6nnen nicht gesetzt werden, sie sind schon vorhanden.");
    EXPECT_EQ(Windows1252ToUtf8(key), "Domain Parameter k\u00F6nnen nicht gesetzt werden, sie sind schon vorhanden.");
}
