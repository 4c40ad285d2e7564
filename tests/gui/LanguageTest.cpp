/*
 * Checks that the window and the layers below it speak the chosen language, mostly by running the
 * same test under English and German and picking the expected text from the parameter. SetUp
 * installs the translators before the window opens; TearDown removes them and resets the display
 * language, because both are process-wide state that later tests would inherit. Some tests look
 * for clashing shortcut letters, others compare visible texts, dates and table rows, and the last
 * one scans the source folders for texts handed to translation and demands a German text for each.
 */
#include <QAbstractButton>
#include <QDateTime>
#include <QTableWidget>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QTranslator>

#include <filesystem>
#include <map>
#include <regex>

#include "SheetWindowFixture.h"
#include "codec/TerminalRights.h"
#include "text/DisplayLanguage.h"
#include "errors/ExceptionTmpl.h"
#include "errors/FailureText.h"
#include "errors/MessageRow.h"
#include "gui/QtPlatform.h"
#include "gui/DatePicker.h"
#include "issuing/display/DisplayText.h"
#include "gui/RegisterForm.h"
#include "config/Register.h"
#include "issuing/rules/IssueRules.h"
#include "gui/Translations.h"
#include "issuing/frontend/ControlIds.h"
#include "issuing/display/StringTable.h"
#include "issuing/display/Verdict.h"
#include "issuing/inspection/ChainCheck.h"
#include "support/FileContent.h"

namespace {

// The window built in the language of a locale; the translators go again afterwards.
class LanguageTest : public SheetWindowTest, public testing::WithParamInterface<QLocale::Language> {
protected:
    void SetUp() override
    {
        // The order matters: a window opened first would take its texts while no translator is
        // installed.
        InstallTranslations(*qApp, QLocale(GetParam()));
        Open();
    }
    void TearDown() override
    {
        // findChildren returns a list of its own, so deleting a translator, which also takes it
        // out of qApp's children, does not disturb the loop. Searching the children also finds the
        // second set that a test gets by calling InstallTranslations again.
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        SetDisplayLanguage(halvern::LanguageEnglish, {});
    }
};

// The letter after a single "&", or none.
QChar Mnemonic(const QString& text)
{
    // The bound leaves out the last character, since an "&" there has no letter after it.
    // "&Generate" gives g; "A && &B" passes over the pair at index 2 and gives b.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        // Lower case, because a shortcut is the same key whichever case the label uses.
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        // A doubled "&" shows a literal ampersand. This step and the loop's own pass both
        // characters, so the second is not taken for the start of a shortcut.
        ++i;
    }
    return QChar();
}

// Every label and button of each page has a letter of its own.
TEST_P(LanguageTest, ShortcutsAreUniqueOnEveryPage)
{
    for (const int tab : {CvcaTab, LinkTab, DvTab, IsTab}) {
        ASSERT_TRUE(m_window->SelectPage(tab));
        // The map starts empty for each page, so two pages may use the same letter but two
        // controls of one page may not.
        std::map<QChar, QString> taken;
        const PageForm& form = m_window->Form(tab);
        QStringList texts;
        // findChildren searches the whole subtree, so labels inside group boxes are compared too.
        for (const QLabel* label : form.findChildren<QLabel*>())
            texts << label->text();
        for (const QAbstractButton* button : form.findChildren<QAbstractButton*>())
            texts << button->text();
        for (const QString& text : texts) {
            const QChar letter = Mnemonic(text);
            if (letter.isNull())
                continue;
            // The message is built only when the check fails, so taken[letter] then finds an
            // existing entry and does not add an empty one.
            EXPECT_EQ(taken.count(letter), 0u) << "tab " << tab << ": " << text.toStdString() << " and "
                                                << taken[letter].toStdString();
            // The latest text replaces the earlier one, so a third user of a letter is reported
            // against the second.
            taken[letter] = text;
        }
    }
}

// Every button of the Certificates page has a letter, none taken twice there or by the sheet's
// buttons.
TEST_P(LanguageTest, EveryButtonOfTheCertificatesPageHasALetterOfItsOwn)
{
    ASSERT_TRUE(m_window->SelectPage(SheetWindow::CertificatesTab));
    std::map<QChar, QString> taken;
    const auto take = [&taken](const QString& text) {
        const QChar letter = Mnemonic(text);
        if (letter.isNull())
            return;
        EXPECT_EQ(taken.count(letter), 0u) << text.toStdString() << " and " << taken[letter].toStdString();
        taken[letter] = text;
    };
    for (const QPushButton* button : m_window->Certificates().findChildren<QPushButton*>()) {
        // Only the push buttons of the page must have a letter. Labels and the sheet's buttons may
        // go without one, but a letter they do have must not clash.
        EXPECT_FALSE(Mnemonic(button->text()).isNull()) << button->text().toStdString();
        take(button->text());
    }
    for (const QLabel* label : m_window->Certificates().findChildren<QLabel*>())
        take(label->text());
    for (const QAbstractButton* button : m_window->Buttons()->buttons())
        take(button->text());
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, testing::Values(QLocale::English, QLocale::German));

using GermanWindow = LanguageTest;

// Under a German locale the pages, labels and Qt's own buttons read in German; the
// English texts stay as they are in English.
TEST_P(GermanWindow, SpeaksTheLanguageOfTheLocale)
{
    const bool german = GetParam() == QLocale::German;
    EXPECT_EQ(m_window->Tabs()->tabText(DvTab), german ? "DV-Zertifikate" : "DV Certificates");
    EXPECT_EQ(Control<QPushButton>(DvTab, IDC_GENERATE)->text(),
              german ? "DV-Zertifikat &erzeugen" : "&Generate DV Certificate");
    EXPECT_EQ(m_window->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text(),
              german ? "Abbrechen" : "Cancel");
}

// The alias shares the fixture class, but GoogleTest registers parameterized suites by the name
// written in the macro, so GermanWindow needs an instantiation of its own beside that of
// LanguageTest.
INSTANTIATE_TEST_SUITE_P(Languages, GermanWindow, testing::Values(QLocale::English, QLocale::German));

// The texts that come from below the window follow it too: the fresh start's note, the
// terminal types and rights, the file dialog titles and the library's messages.
TEST_P(GermanWindow, TextsFromBelowTheWindowFollowIt)
{
    const bool german = GetParam() == QLocale::German;
    ASSERT_TRUE(m_window->SelectPage(DvTab));
    EXPECT_EQ(Text(DvTab, IDC_CAR).toStdString(), german ? "Noch keine CVCA: auf der Seite CVCA erzeugen oder importieren"
                                                         : "No CVCA yet: generate or import one on the CVCA page");
    // No file is chosen, so the import ends at its dialog; only the title that the request carried
    // is of interest.
    m_platform.AnswerFile(std::nullopt);
    Click(DvTab, IDC_IMPORT_DV_CERT);
    // An assertion rather than an expectation, because back() on an empty list is undefined.
    ASSERT_FALSE(m_platform.FileRequests().empty());
    EXPECT_EQ(m_platform.FileRequests().back().title, german ? "DV-Zertifikat öffnen" : "Open a DV certificate");

    ASSERT_TRUE(m_window->SelectPage(CvcaTab));
    EXPECT_TRUE(Items(Control<QComboBox>(CvcaTab, IDC_TERMINAL_TYPE)).contains(german ? "IS (Inspektionssystem)" : "IS (Inspection System)"));
    EXPECT_TRUE(QtPlatform::OverwriteQuestion({"DV.cvcert"})
                    .startsWith(german ? "Diese Datei gibt es bereits:" : "This file exists already:"));
    // The exception is built by hand, so the check covers the wording of FailureText alone and
    // needs no damaged certificate.
    const halvern::ExceptionTmpl<halvern::CCVCertErrorCodes> shortBuffer("Origin.cpp", 42, 11);
    EXPECT_EQ(FailureText(shortBuffer), german ? "Nicht genügend Bytes im Puffer vorhanden oder Data Objekt länge ungültig."
                                               : "Not enough bytes in buffer or data object length invalid.");
}

// The window writes every date as the layers below it do in its language: the pickers, the
// tables and dialogs, and the findings and messages from below.
TEST_P(GermanWindow, DatesReadAlikeEverywhere)
{
    const bool german = GetParam() == QLocale::German;
    const std::int64_t moment = 1798793000; // 2027-01-01 around noon
    EXPECT_EQ(DatePicker::DayText(moment).toStdString(), FormatDay(moment));
    EXPECT_EQ(DatePicker::MomentText(moment).toStdString(), FormatDateTime(moment));
    // Only the shape is matched, such as 01.01.2027 in German and 2027-01-01 in English, so the
    // check does not depend on the machine's time zone.
    EXPECT_TRUE(std::regex_match(FormatDay(moment), std::regex(german ? R"(\d\d\.\d\d\.\d{4})" : R"(\d{4}-\d\d-\d\d)")))
        << FormatDay(moment);
    EXPECT_EQ(Control<DatePicker>(CvcaTab, IDC_EFFECTIVE_DATE)->displayFormat(), german ? "dd.MM.yyyy" : "yyyy-MM-dd");
}

// The Certificates page names the rights of the hierarchy's type and the state of each
// certificate in the window's language, and filters by the terminal type's role.
TEST_P(GermanWindow, TheCertificatesPageSpeaksOfTheTypeInTheLanguage)
{
    const bool german = GetParam() == QLocale::German;
    Choose(Control<QComboBox>(CvcaTab, IDC_TERMINAL_TYPE), german ? "AT (Authentisierungsterminal)" : "AT (Authentication Terminal)");
    // The file name is queued before the click, because the dialog is answered while the click is
    // still being handled. The three certificates are issued from the top of the hierarchy down:
    // CVCA, DV, then terminal.
    m_platform.AnswerFile(m_directory / "DECVCATEST1");
    Click(CvcaTab, IDC_GENERATE);
    ClickTab(DvTab);
    m_platform.AnswerFile(m_directory / "DEDVTEST1");
    Click(DvTab, IDC_GENERATE);
    ClickTab(IsTab);
    m_platform.AnswerFile(m_directory / "DEATTEST1");
    Click(IsTab, IDC_GENERATE);
    // An empty message list shows that none of the three steps reported a problem; otherwise the
    // first message explains the failure.
    ASSERT_TRUE(m_platform.Messages().empty()) << m_platform.Messages().front().text;
    // A DV whose validity begins next month, recorded as after a rollover.
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    // The register is read back from disk, extended and written again, so the entries the window
    // made stay in it.
    Register entries = Register::Load(m_directory / Register::FileName);
    entries.AddIssued({"DEDVNEXT1", "DECVCATEST1", "DV (domestic)", "none", now + 30 * SecondsPerDay,
                       now + 90 * SecondsPerDay, "ECDSA SHA-256", "", "00", m_directory / "DEDVNEXT1", "", {now, "operator"}});
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the page is opened and reads it.
    std::ofstream(m_directory / Register::FileName, std::ios::binary) << entries.Image();
    ClickTab(SheetWindow::CertificatesTab);

    RegisterForm& page = m_window->Certificates();
    QTableWidget* table = page.Table();
    // Three certificates issued through the window and the one added by hand.
    ASSERT_EQ(table->rowCount(), 4);
    // Finds a row by its holder, so the checks do not depend on the order of the table. An unknown
    // holder gives "no row", which fails the comparisons below and shows up in their messages.
    const auto cell = [table](const QString& chr, int column) {
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, RegisterForm::Holder)->text() == chr)
                return table->item(row, column)->text();
        return QString("no row");
    };
    const QString rights = cell("DEDVTEST1", RegisterForm::Rights);
    EXPECT_TRUE(rights.startsWith(german ? "Altersverifikation, " : "Age verification, ")) << rights.toStdString();
    EXPECT_TRUE(rights.contains(german ? "DG 1 lesen (Dokumententyp)" : "Read DG 1 (Document Type)")) << rights.toStdString();
    // The internal word for the right must not appear in place of its readable text.
    EXPECT_FALSE(rights.contains("verify-age")) << rights.toStdString();
    EXPECT_TRUE(cell("DEDVNEXT1", RegisterForm::ValidFrom).endsWith(german ? " (noch nicht gültig)" : " (not yet valid)"))
        << cell("DEDVNEXT1", RegisterForm::ValidFrom).toStdString();
    // A bracketed state is added only where there is something to say; a certificate valid now
    // shows the bare date.
    EXPECT_FALSE(cell("DEDVTEST1", RegisterForm::ValidFrom).contains("("));

    // Of the four rows only the terminal has the role AT. The CVCA and both DVs drop out although
    // the hierarchy's type is AT.
    Choose(page.RoleFilter(), "AT");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, RegisterForm::Holder)->text(), "DEATTEST1");
    Choose(page.RoleFilter(), "ST");
    EXPECT_EQ(table->rowCount(), 0);
    // The role filter goes back to its first entry, since ST has just left the table empty and the
    // next check is about the expiry filter alone.
    page.RoleFilter()->setCurrentIndex(0);
    Choose(page.ExpiryFilter(), german ? "Noch nicht gültig" : "Not yet valid");
    ASSERT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->item(0, RegisterForm::Holder)->text(), "DEDVNEXT1");
}

// With German chosen, every text the layers below the window give to translation has a
// German text: those passed to Translate in the sources, the string table, the rights and
// the verdicts.
class GermanTexts : public LanguageTest {};

// Collects the string literals that stand as first argument of Translate or TranslateFilled in the
// sources. The pattern takes a backslash together with the character after it, so an escaped quote
// does not end the literal, and it allows a line break after the parenthesis. Calls that pass a
// variable do not match, which is why the test adds the string table, the rights and the verdicts
// itself.
std::vector<std::string> TranslatedLiterals()
{
    std::vector<std::string> texts;
    const std::regex call(R"re(Translate(?:Filled)?\(\s*"((?:[^"\\]|\\.)*)")re");
    for (const char* layer : {"text", "errors", "bytes", "files", "keys", "codec", "config", "issuing"}) {
        // A folder that does not exist makes the iterator throw and so fails the test; a renamed
        // layer has to be renamed in the list above as well.
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(KESTRUM_SOURCE_DIR) + "/" + layer)) {
            if (!entry.is_regular_file())
                continue;
            const std::string source = ReadText(entry.path().string());
            // The matches point into source and call, so both must outlive the loop. The
            // replacement turns the source spelling \" back into the plain quote that the program
            // looks up at run time.
            for (std::sregex_iterator match(source.begin(), source.end(), call), end; match != end; ++match)
                texts.push_back(std::regex_replace((*match)[1].str(), std::regex(R"(\\")"), "\""));
        }
    }
    return texts;
}

TEST_P(GermanTexts, EveryTextBelowTheWindowHasAGermanText)
{
    std::vector<std::string> texts = TranslatedLiterals();
    // Guards against passing on nothing: if the pattern stopped matching, the loop at the end
    // would have no literals to check.
    EXPECT_GT(texts.size(), 30u);
    // The string table's English texts, read before German is chosen again.
    SetDisplayLanguage(halvern::LanguageEnglish, {});
    // Numbers within the range that have no text load as an empty string and are skipped.
    for (int id = IDS_EFFECTIVE_NOT_BEFORE_EXPIRY; id <= IDS_GENERATE_FOR_REQUEST; ++id) {
        if (!LoadString(id).empty())
            texts.push_back(LoadString(id));
    }
    InstallTranslations(*qApp, QLocale(GetParam()));
    for (const TerminalType type : {TerminalType::InspectionSystem, TerminalType::AuthenticationTerminal, TerminalType::SignatureTerminal})
        for (const TerminalRight& right : RightsOf(type))
            texts.push_back(right.text);
    for (const Verdict verdict : {Verdict::Valid, Verdict::Invalid, Verdict::NotChecked, Verdict::NotApplicable})
        texts.push_back(VerdictWord(verdict));
    for (const ValidityAt validity : {ValidityAt::Valid, ValidityAt::NotYetValid, ValidityAt::Expired})
        texts.push_back(ValidityWord(validity));
    for (const LinkVerdict verdict : {LinkVerdict::Sound, LinkVerdict::NotYetValid, LinkVerdict::Expired, LinkVerdict::Broken})
        texts.push_back(LinkVerdictWord(verdict));
    // An unchanged result counts as a missing translation. A text whose German happens to equal
    // its English would therefore fail here too.
    for (const std::string& text : texts)
        EXPECT_NE(Translate(text.c_str()), text) << text;
}

// German only: under English a text comes back unchanged, which the check treats as a failure.
INSTANTIATE_TEST_SUITE_P(Languages, GermanTexts, testing::Values(QLocale::German));

} // namespace
