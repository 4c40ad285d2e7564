/*
 * Compares the XML catalogue of an exception class with the expected text, down to tabs and line
 * breaks. A catalogue names the module and its number, then lists the shared codes and after them
 * the module's own, with the German text before the English one. The tests build an exception,
 * collect its output in a string through one helper, and then compare the whole or search it for
 * parts.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "errors/ExceptionTmpl.h"

using namespace halvern;

namespace {

// BaseException itself, as the family's root writes its catalogue.
class RootException : public BaseException {
public:
    // The base constructor takes no code, so it is set in the body. The -1 is the module number
    // that the catalogue shows for the root.
    RootException() : BaseException(-1, "BaseException", "Origin.cpp", 1) { SetCode(1); }
};

// Leads the list in the derived modules' catalogues too. There is no code 7 between 6 and 8, and
// %s stays unfilled because the catalogue holds the raw texts.
const std::string BaseElements =
    "\t<error>\n\t\t<code>1</code>\n"
    "\t\t<msg lang=\"0\">Ein unbekannter Fehler ist aufgetreten</msg>\n"
    "\t\t<msg lang=\"1\">An unknown error occured</msg>\n\t</error>\n"
    "\t<error>\n\t\t<code>2</code>\n"
    "\t\t<msg lang=\"0\">Der Vorgang wurde abgebrochen</msg>\n"
    "\t\t<msg lang=\"1\">Transaction has been aborted</msg>\n\t</error>\n"
    "\t<error>\n\t\t<code>3</code>\n"
    "\t\t<msg lang=\"0\">Der Arbeitsspeicher ist voll!</msg>\n"
    "\t\t<msg lang=\"1\">No more memory left!</msg>\n\t</error>\n"
    "\t<error>\n\t\t<code>4</code>\n"
    "\t\t<msg lang=\"0\">Der Parameter ist zu gross!</msg>\n"
    "\t\t<msg lang=\"1\">Parameter size exceded</msg>\n\t</error>\n"
    "\t<error>\n\t\t<code>5</code>\n"
    "\t\t<msg lang=\"0\">Ein Parameter war ungueltig!</msg>\n"
    "\t\t<msg lang=\"1\">A parameter was invalid!</msg>\n\t</error>\n"
    "\t<error>\n\t\t<code>6</code>\n"
    "\t\t<msg lang=\"0\">Die Funktion %s wird in dieser Version nicht unterstuetzt.</msg>\n"
    "\t\t<msg lang=\"1\">The feature %s is currently not supported.</msg>\n\t</error>\n"
    "\t<error>\n\t\t<code>8</code>\n"
    "\t\t<msg lang=\"0\">Der Loglevel %s ist unbekannt!</msg>\n"
    "\t\t<msg lang=\"1\">Loglevel %s is not known!</msg>\n\t</error>\n";

// Takes the base class, so a module's own codes have to come out through a BaseException reference
// as well.
std::string XmlOf(const BaseException& e)
{
    std::ostringstream out;
    e.WriteXml(out);
    return out.str();
}

} // namespace

TEST(XmlCatalogue, BaseExceptionListsTheBaseTable)
{
    EXPECT_EQ(XmlOf(RootException()),
              "<exception>\n\t<module>BaseException</module>\n\t<moduleid>-1</moduleid>\n" + BaseElements + "</exception>\n");
}

TEST(XmlCatalogue, DateModuleListsBaseCodesThenItsOwn)
{
    // The whole text is compared, so a lost code, another order or an additional element makes the
    // test fail. The placeholders of code 10 stay as %:%:%.
    const std::string expected =
        "<exception>\n\t<module>CCVDate</module>\n\t<moduleid>3</moduleid>\n" + BaseElements +
        "\t<error>\n\t\t<code>9</code>\n"
        "\t\t<msg lang=\"0\">Unzulaessige groesse des Elements date.</msg>\n"
        "\t\t<msg lang=\"1\">Invalid size of elment date.</msg>\n\t</error>\n"
        "\t<error>\n\t\t<code>10</code>\n"
        "\t\t<msg lang=\"0\">Datum entspricht nicht dem erwarteten Format. (yy:mm:dd) %:%:%</msg>\n"
        "\t\t<msg lang=\"1\">Date format unexpected. (yy:mm:dd) %:%:%</msg>\n\t</error>\n"
        "\t<error>\n\t\t<code>11</code>\n"
        "\t\t<msg lang=\"0\">Das Datum ist kein zulaessiges gregorianisches Datum.</msg>\n"
        "\t\t<msg lang=\"1\">The date isn't a valid gregorian date.</msg>\n\t</error>\n"
        "</exception>\n";
    EXPECT_EQ(XmlOf(CCVDateException("Origin.cpp", 1, 9)), expected);
}

TEST(XmlCatalogue, CertificateModuleKeepsRawTextsAndWindows1252Bytes)
{
    const std::string xml = XmlOf(CCVCertException("Origin.cpp", 1, 9));
    // rfind with position 0 is a test for the beginning: it matches at the very start or not at
    // all.
    EXPECT_EQ(xml.rfind("<exception>\n\t<module>CCVCert</module>\n\t<moduleid>1</moduleid>\n" + BaseElements, 0), 0u);
    EXPECT_NE(xml.find("\t<error>\n\t\t<code>9</code>\n"
                       "\t\t<msg lang=\"0\">Der Zertifikats-Tag % konnte nicht gefunden werden.</msg>\n"
                       "\t\t<msg lang=\"1\">The certificate tag % not found.</msg>\n\t</error>\n"),
              std::string::npos);
    // The umlauts stay the single bytes 0xFC and 0xE4, so the writer has not converted them to
    // UTF-8.
    EXPECT_NE(xml.find("\t\t<msg lang=\"0\">Nicht gen\xFCgend Bytes im Puffer vorhanden oder Data Objekt l\xE4nge "
                       "ung\xFCltig.</msg>\n"),
              std::string::npos);
    // The module's own table ends at 12.
    EXPECT_NE(xml.find("<code>12</code>"), std::string::npos);
    EXPECT_EQ(xml.find("<code>13</code>"), std::string::npos);
}

TEST(XmlCatalogue, KeyModuleHasCodes9To21InOrder)
{
    const std::string xml = XmlOf(CKeyHolderException("Origin.cpp", 1, 9));
    // Each search starts at the previous hit, so a code that stands too early is not found, and
    // the assertion names it. The closing tag in the pattern keeps 1 from matching 10.
    std::size_t position = xml.find("<moduleid>2</moduleid>");
    ASSERT_NE(position, std::string::npos);
    for (int code : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}) {
        position = xml.find("\t\t<code>" + std::to_string(code) + "</code>\n", position);
        ASSERT_NE(position, std::string::npos) << code;
    }
    EXPECT_NE(xml.find("<msg lang=\"0\">Domain Parameter k\xF6nnen nicht gesetzt werden, sie sind schon vorhanden.</msg>"),
              std::string::npos);
}

TEST(XmlCatalogue, DependsOnlyOnTheClass)
{
    // File, line, code and parameters differ between these objects, and 77 is not even in the date
    // module's table. The output must be the same, because it describes the class and not the
    // error at hand.
    CCVDateException withParameters("Other.cpp", 99, 10);
    withParameters.AddParameter(1).AddParameter(2).AddParameter(3);
    EXPECT_EQ(XmlOf(withParameters), XmlOf(CCVDateException("Origin.cpp", 1, 3)));
    EXPECT_EQ(XmlOf(CCVDateException("Origin.cpp", 1, 77)), XmlOf(CCVDateException("Origin.cpp", 1, 3)));
}
