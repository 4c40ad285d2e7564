#include "gui/KestrumGuiApp.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QLocale>

#include <iostream>
#include <memory>
#include <optional>

#include "gui/HierarchyFolder.h"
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
    const QCommandLineOption inspectOption(QStringLiteral("inspect"),
                                           QStringLiteral("Show the details of the certificate or request <file>."),
                                           QStringLiteral("file"));
    parser.addOption(pageOption);
    parser.addOption(inspectOption);
    parser.process(*this);
    // Named from where the program was started.
    const QString inspected =
        parser.isSet(inspectOption) ? QFileInfo(parser.value(inspectOption)).absoluteFilePath() : QString();

    // The hierarchy's folder: the working directory of the start when the settings file is
    // there, else the one the operator chooses. Nothing is written when the choice is cancelled.
    QSettings remembered;
    const std::optional<QString> chosen = HierarchyFolder(remembered, [](const QString& start) {
        return QFileDialog::getExistingDirectory(nullptr, tr("Choose the folder of the hierarchy"), start);
    }).Find(QDir::currentPath());
    if (!chosen)
        return 0;
    const QString folder = QDir(*chosen).absolutePath();
    // Relative names of the settings are the folder's, as they are for the command line.
    if (!QDir::setCurrent(folder)) {
        std::cerr << "kestrum: cannot enter " << folder.toStdString() << '\n';
        return 1;
    }
    QtPlatform platform;
    platform.SetFolder(folder);
    // The first reading of the settings writes nothing, unless it finishes an interrupted
    // operation; the window holds the folder's lock only while an operation runs.
    const OperationRunner runner({LockWait::DefaultSeconds,
                                  [](const std::string& notice) { std::cerr << "kestrum: " << notice << std::endl; }});
    OperationOutcome opened;
    const std::unique_ptr<KestrumSheet> sheet = runner.Open(platform, folder.toStdString(), opened);
    if (opened.result == OperationOutcome::Result::NotLocked)
        std::cerr << "kestrum: " << opened.reason << std::endl;
    SheetWindow window(*sheet);
    platform.SetParent(&window);
    window.setWindowTitle(QStringLiteral("%1 \u2013 %2").arg(window.windowTitle(), QDir::toNativeSeparators(folder)));

    const int page = parser.value(pageOption).toInt();
    if (page > 0)
        window.SelectPage(page);
    if (!inspected.isEmpty()) {
        window.show();
        window.ShowFileDetails(inspected.toStdString());
    }
    window.exec();
    return 0;
}
