/*
 * Starts the application object and returns its result as the exit code.
 */
#include "gui/KestrumGuiApp.h"

int main(int argc, char** argv)
{
    KestrumGuiApp app(argc, argv);
    return app.Run();
}
