#pragma once

class QCoreApplication;
class QLocale;

// The window speaks the language of the locale: German for German locales, English
// otherwise. Loads Qt's own translations (standard buttons and dialogs), the window's and
// those of the issuing layer's texts, installs them on the application and makes German
// the display language of messages. English needs none.
void InstallTranslations(QCoreApplication& application, const QLocale& locale);
