#include <csignal>

#include "gui/KestrumGuiApp.h"

int main(int argc, char** argv)
{
    // A file size limit fails the write that passes it (EFBIG), which is reported as a
    // failure, instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    KestrumGuiApp app(argc, argv);
    return app.Run();
}
