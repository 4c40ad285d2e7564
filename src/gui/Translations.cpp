#include "gui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "text/DisplayLanguage.h"
#include "errors/MessageRow.h"

namespace {

// The context of the issuing layer's texts in translations/kestrum_texts_de.ts.
constexpr char TextsContext[] = "Kestrum";

// A translator owned by the application, or none when the file has no translation for the
// locale.
void InstallTranslator(QCoreApplication& application, const QLocale& locale, const QString& name,
                       const QString& folder)
{
    auto* translator = new QTranslator(&application);
    if (translator->load(locale, name, QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void InstallTranslations(QCoreApplication& application, const QLocale& locale)
{
    if (locale.language() != QLocale::German)
        return;
    InstallTranslator(application, locale, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    InstallTranslator(application, locale, QStringLiteral("kestrum"), QStringLiteral(":/i18n"));
    InstallTranslator(application, locale, QStringLiteral("kestrum_texts"), QStringLiteral(":/i18n"));
    // The texts of the issuing layer (messages, dialog titles, notes) and the library's
    // exception messages follow the window.
    SetDisplayLanguage(halvern::LanguageGerman, [](const char* english) {
        return QCoreApplication::translate(TextsContext, english).toStdString();
    });
}
