/*
 * Pins down how an exception turns its code and parameters into English and German text, and what
 * it carries from the place that raised it. Parameters fill the % signs from left to right; a gap
 * shows a marker, and surplus values follow in angle brackets. Adding a parameter or changing the
 * code changes the next message. The later tests cover copies, the raising macro and catching
 * through the base class.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors/ExceptionTmpl.h"

using namespace halvern;

namespace {

// Returns the concrete module class, since one code can have a different text in each module: 10
// is an unexpected format in CCVDateException but a buffer that isn't empty in CCVCertException.
template <typename Exception>
Exception Make(int code, const std::vector<std::string>& parameters)
{
    Exception e("Origin.cpp", 42, code);
    for (const auto& p : parameters)
        e.AddParameter(p);
    return e;
}

} // namespace

TEST(ExceptionFormatting, FillsParametersIntoBothLanguages)
{
    // Text 9 has one placeholder: of a, b and c the first fills it and the other two are appended
    // in order. Codes 7 and 99 have no text, and then the message stays empty even if a parameter
    // was given, as p is for code 7.
    const struct {
        int code;
        std::vector<std::string> parameters;
        const char* english;
        const char* german;
    } cases[] = {
        {9, {"0x5f24"}, "The certificate tag 0x5f24 not found.",
         "Der Zertifikats-Tag 0x5f24 konnte nicht gefunden werden."},
        {9, {}, "The certificate tag <missing!> not found.",
         "Der Zertifikats-Tag <missing!> konnte nicht gefunden werden."},
        {9, {"0x7f21", "x"}, "The certificate tag 0x7f21 not found. <x>",
         "Der Zertifikats-Tag 0x7f21 konnte nicht gefunden werden. <x>"},
        {9, {"a", "b", "c"}, "The certificate tag a not found. <b> <c>",
         "Der Zertifikats-Tag a konnte nicht gefunden werden. <b> <c>"},
        {11, {"extra"}, "Not enough bytes in buffer or data object length invalid. <extra>",
         "Nicht gen\xFCgend Bytes im Puffer vorhanden oder Data Objekt l\xE4nge ung\xFCltig. <extra>"},
        {12, {"certificate holder authorization"}, "The OID of the certificate holder authorization isn't valid.",
         "Die OID des certificate holder authorization ist nicht g\xFCltig."},
        // Codes below 9 come from the base table; "%s" keeps its letter.
        {3, {}, "No more memory left!", "Der Arbeitsspeicher ist voll!"},
        {6, {"X"}, "The feature Xs is currently not supported.",
         "Die Funktion Xs wird in dieser Version nicht unterstuetzt."},
        {7, {"p"}, "", ""},
        {99, {}, "", ""},
    };
    for (const auto& c : cases) {
        const auto e = Make<CCVCertException>(c.code, c.parameters);
        EXPECT_EQ(e.GetMessage(LanguageEnglish), c.english) << c.code;
        EXPECT_EQ(e.GetMessage(LanguageGerman), c.german) << c.code;
    }
}

TEST(ExceptionFormatting, LastPlaceholderAtTheEndTakesItsParameter)
{
    // The text ends in %:%:%, so the third placeholder is its last character with nothing behind
    // it. With 7 alone the first one is filled, the other two are marked as missing and the colons
    // between them stay.
    const auto full = Make<CCVDateException>(10, {"7", "13", "1"});
    EXPECT_EQ(full.GetMessage(LanguageEnglish), "Date format unexpected. (yy:mm:dd) 7:13:1");
    EXPECT_EQ(full.GetMessage(LanguageGerman), "Datum entspricht nicht dem erwarteten Format. (yy:mm:dd) 7:13:1");
    EXPECT_EQ(Make<CCVDateException>(10, {"7"}).GetMessage(LanguageEnglish),
              "Date format unexpected. (yy:mm:dd) 7:<missing!>:<missing!>");
}

TEST(ExceptionFormatting, TwoPlaceholdersOfTheKeyModule)
{
    // The second placeholder is followed by letters without a space, and these must survive: 1024
    // gives 1024bits.
    const auto e = Make<CKeyHolderException>(12, {"SHA-1", "1024"});
    EXPECT_EQ(e.GetMessage(LanguageEnglish), "Key length and HASH algorithm doesn't match. HASH:SHA-1 Key length:1024bits");
    EXPECT_EQ(e.GetMessage(LanguageGerman),
              "Schl\xFCssell\xE4nge passt nicht zu dem HASH Algorithmus. HASH:SHA-1 Schl\xFCssell\xE4nge:1024bits");
}

TEST(ExceptionFormatting, ParametersUseTheStreamFormatting)
{
    // Values are kept as strings: the number 9 is not padded to 09, while the string 01 keeps its
    // zero. AddParameter returns the exception, which allows the chain, and the order of the calls
    // is the order of the placeholders.
    CCVDateException e("Origin.cpp", 1, 10);
    e.AddParameter(9).AddParameter(std::uint32_t{13}).AddParameter("01");
    EXPECT_EQ(e.GetParameters(), (std::vector<std::string>{"9", "13", "01"}));
    EXPECT_EQ(e.GetMessage(LanguageEnglish), "Date format unexpected. (yy:mm:dd) 9:13:01");
}

TEST(ExceptionMessages, UnknownLanguageFallsBackToGerman)
{
    // Each module is asked with a different unknown number, one of them negative, so the fallback
    // is checked for all three classes.
    EXPECT_EQ(Make<CCVCertException>(10, {"3"}).GetMessage(2), "Es sind noch 3 Byte(s) nach der Verarbeitung im Puffer vorhanden.");
    EXPECT_EQ(Make<CKeyHolderException>(9, {}).GetMessage(-1), "Der oeffentliche Schl\xFCssel wurde nicht geladen.");
    EXPECT_EQ(Make<CCVDateException>(11, {}).GetMessage(7), "Das Datum ist kein zulaessiges gregorianisches Datum.");
}

TEST(ExceptionMessages, AddingAParameterReformatsAndSetCodeDropsThem)
{
    // The message is read once before the parameter is added, so a text that was built on the
    // first call and then kept would show up here as stale.
    CCVCertException e("Origin.cpp", 1, 9);
    EXPECT_EQ(e.GetMessage(LanguageEnglish), "The certificate tag <missing!> not found.");
    e.AddParameter("0x42");
    EXPECT_EQ(e.GetMessage(LanguageEnglish), "The certificate tag 0x42 not found.");

    // The dropped value 0x42 must not slip into the new text: code 10 has a placeholder too and
    // has to report it as missing.
    e.SetCode(10);
    EXPECT_EQ(e.GetCode(), 10);
    EXPECT_TRUE(e.GetParameters().empty());
    EXPECT_EQ(e.GetMessage(LanguageEnglish), "The buffer isn't empty, <missing!> byte(s) still available.");

    e.SetCode(2);
    EXPECT_EQ(e.GetMessage(LanguageEnglish), "Transaction has been aborted");
    EXPECT_EQ(e.GetMessage(LanguageGerman), "Der Vorgang wurde abgebrochen");
}

TEST(ExceptionIdentity, CarriesModuleSourceAndCode)
{
    // The rows hold BaseException by value, which slices off the derived class. Number and name
    // must therefore live in the base part and cannot come from an override.
    const struct {
        BaseException e;
        int number;
        const char* name;
    } cases[] = {
        {CCVCertException("a.cpp", 1, 9), 1, "CCVCert"},
        {CKeyHolderException("a.cpp", 1, 9), 2, "CKeyHolder"},
        {CCVDateException("a.cpp", 1, 9), 3, "CCVDate"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.e.GetModuleNumber(), c.number);
        EXPECT_EQ(c.e.GetModuleName(), c.name);
    }

    // The macro has to stay on the line directly below. __LINE__ + 1 counts on that, and even a
    // comment between the two would break the comparison.
    const int line = __LINE__ + 1;
    const auto raised = HALVERN_ERROR(CKeyHolderException, 13).AddParameter("bad");
    EXPECT_EQ(raised.GetSourceFile(), __FILE__);
    EXPECT_EQ(raised.GetSourceLine(), line);
    EXPECT_EQ(raised.GetCode(), 13);
    EXPECT_EQ(raised.GetMessage(LanguageEnglish), "CRYPTOPP: bad");
}

TEST(ExceptionIdentity, CopiesAreIndependentValues)
{
    // The copy takes over file and line but has its own parameters and code. Adding a value to it
    // and then setting its code to 3 must leave the original at code 9 with the single value 0x42.
    CCVCertException original("Origin.cpp", 5, 9);
    original.AddParameter("0x42");
    CCVCertException copy = original;
    copy.AddParameter("more");
    EXPECT_EQ(original.GetParameters(), std::vector<std::string>{"0x42"});
    EXPECT_EQ(original.GetMessage(LanguageEnglish), "The certificate tag 0x42 not found.");
    EXPECT_EQ(copy.GetMessage(LanguageEnglish), "The certificate tag 0x42 not found. <more>");
    EXPECT_EQ(copy.GetSourceFile(), "Origin.cpp");
    EXPECT_EQ(copy.GetSourceLine(), 5);

    copy.SetCode(3);
    EXPECT_EQ(original.GetCode(), 9);
    EXPECT_EQ(original.GetMessage(LanguageGerman), "Der Zertifikats-Tag 0x42 konnte nicht gefunden werden.");
}

TEST(ExceptionIdentity, CaughtByTheBaseClassWithItsMessages)
{
    // Handlers are tried in order, so the sibling module's handler stands first: it would catch
    // the exception if the date class were derived from it. Through the base reference the module
    // name and the filled text are still those of the date module.
    try {
        throw HALVERN_ERROR(CCVDateException, 10).AddParameter(9).AddParameter(13).AddParameter(1);
    } catch (const CCVCertException&) {
        FAIL() << "caught by another module's class";
    } catch (const BaseException& e) {
        EXPECT_EQ(e.GetModuleName(), "CCVDate");
        EXPECT_EQ(e.GetMessage(LanguageEnglish), "Date format unexpected. (yy:mm:dd) 9:13:1");
    }
}
