#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QTranslator>

#include <map>

#include "SheetWindowFixture.h"
#include "gui/Translations.h"

namespace {

// The window built in the language of a locale; the translators go again afterwards.
class LanguageTest : public SheetWindowTest, public testing::WithParamInterface<QLocale::Language> {
protected:
    void SetUp() override
    {
        InstallTranslations(*qApp, QLocale(GetParam()));
        Open();
    }
    void TearDown() override
    {
        for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
};

// The letter after a single "&", or none.
QChar Mnemonic(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        ++i;
    }
    return QChar();
}

// Every label and button of each page has a letter of its own.
TEST_P(LanguageTest, ShortcutsAreUniqueOnEveryPage)
{
    for (const int tab : {CvcaTab, LinkTab, DvTab, IsTab}) {
        ASSERT_TRUE(m_window->SelectPage(tab));
        std::map<QChar, QString> taken;
        const PageForm& form = m_window->Form(tab);
        QStringList texts;
        for (const QLabel* label : form.findChildren<QLabel*>())
            texts << label->text();
        for (const QAbstractButton* button : form.findChildren<QAbstractButton*>())
            texts << button->text();
        for (const QString& text : texts) {
            const QChar letter = Mnemonic(text);
            if (letter.isNull())
                continue;
            EXPECT_EQ(taken.count(letter), 0u) << "tab " << tab << ": " << text.toStdString() << " and "
                                                << taken[letter].toStdString();
            taken[letter] = text;
        }
    }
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

INSTANTIATE_TEST_SUITE_P(Languages, GermanWindow, testing::Values(QLocale::English, QLocale::German));

} // namespace
