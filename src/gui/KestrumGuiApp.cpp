#include "gui/KestrumGuiApp.h"

#include <QCommandLineParser>
#include <QDir>
#include <QLocale>
#include <QTimer>

#include <iostream>
#include <memory>

#include "gui/QtPlatform.h"
#include "gui/SheetWindow.h"
#include "gui/Translations.h"
#include "issuing/pages/OperationRunner.h"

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
    // The first reading of the settings writes nothing, unless it finishes an interrupted
    // operation; the window holds the folder's lock only while an operation runs.
    const OperationRunner runner({LockWait::DefaultSeconds,
                                  [](const std::string& notice) { std::cerr << "kestrum: " << notice << std::endl; }});
    OperationOutcome opened;
    const std::unique_ptr<KestrumSheet> sheet = runner.Open(platform, QDir::currentPath().toStdString(), opened);
    if (opened.result == OperationOutcome::Result::NotLocked)
        std::cerr << "kestrum: " << opened.reason << std::endl;
    SheetWindow window(*sheet);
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
