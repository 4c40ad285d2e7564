#pragma once

#include <QApplication>

// The application: starts the property sheet modally and ends when it closes.
//
// For the screenshots of the documentation it also takes "--page N" (open on that page)
// and "--screenshot FILE" (save a picture of the window as PNG and close it). "--inspect
// FILE" shows the details of a certificate or request file over the window; with
// "--screenshot" the picture is of those details.
class KestrumGuiApp : public QApplication {
    Q_OBJECT
public:
    KestrumGuiApp(int& argc, char** argv);

    // Runs the sheet; the exit code of the program.
    int Run();
};
