#pragma once

#include <QApplication>

// The application: finds the hierarchy's folder (the working directory, or the one the
// operator chooses), starts the property sheet modally on it and ends when it closes.
//
// For the screenshots of the documentation it also takes "--page N" (open on that page);
// "--inspect FILE" shows the details of a certificate or request file over the window.
class KestrumGuiApp : public QApplication {
    Q_OBJECT
public:
    KestrumGuiApp(int& argc, char** argv);

    // Runs the sheet; the exit code of the program.
    int Run();
};
