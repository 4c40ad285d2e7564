#include "gui/KestrumGuiApp.h"

#include <QCommandLineParser>
#include <QDir>
#include <QLocale>
#include <QTimer>

#include <iostream>

#include "files/FolderLock.h"
#include "config/Register.h"
#include "gui/QtPlatform.h"
#include "gui/SheetWindow.h"
#include "gui/Translations.h"

KestrumGuiApp::KestrumGuiApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setOrganizationName(QStringLiteral("halvern"));
    setApplicationName(QStringLiteral("Kestrum"));
    setApplicationVersion(QStringLiteral(KESTRUM_VERSION));
    InstallTranslations(*this, QLocale());
}

int KestrumGuiApp::Run()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Issues the card-verifiable certificates of the EAC PKI."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption pageOption(QStringLiteral("page"), QStringLiteral("Open on page <n> (0 to 4)."),
                                        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Save a picture of the window to <file> and close."),
                                              QStringLiteral("file"));
    const QCommandLineOption inspectOption(QStringLiteral("inspect"),
                                           QStringLiteral("Show the details of the certificate or request <file>."),
                                           QStringLiteral("file"));
    parser.addOption(pageOption);
    parser.addOption(screenshotOption);
    parser.addOption(inspectOption);
    parser.process(*this);

    // The settings file lives in the working directory of the start.
    QtPlatform platform;
    platform.SetFolder(QDir::currentPath());
    // The first reading of the settings may finish an interrupted operation: under the lock,
    // which the window then holds only while an operation runs.
    const LockWait startWait{LockWait::DefaultSeconds,
                             [](const std::string& notice) { std::cerr << "kestrum: " << notice << std::endl; }};
    FolderLock opening(QDir::currentPath().toStdString(), FolderLock::Mode::Write, startWait, Register::FileName);
    KestrumSheet sheet(platform, QDir::currentPath().toStdString());
    opening.Release();
    SheetWindow window(sheet);
    platform.SetParent(&window);

    const int page = parser.value(pageOption).toInt();
    if (page > 0)
        window.SelectPage(page);
    QWidget* shown = &window;
    if (parser.isSet(inspectOption)) {
        window.show();
        shown = window.ShowFileDetails(parser.value(inspectOption).toStdString());
    }
    if (parser.isSet(screenshotOption)) {
        const QString file = parser.value(screenshotOption);
        QTimer::singleShot(500, &window, [&window, shown, file] {
            if (!shown->grab().save(file, "PNG"))
                std::cerr << "kestrum: cannot write " << file.toStdString() << '\n';
            window.reject();
        });
    }
    window.exec();
    return 0;
}
