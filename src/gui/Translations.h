#pragma once

class QCoreApplication;
class QLocale;

// The window speaks the language of the locale: German for German locales, English
// otherwise. Loads Qt's own translations (standard buttons and dialogs) and the program's,
// and installs them on the application. English needs none.
void InstallTranslations(QCoreApplication& application, const QLocale& locale);
