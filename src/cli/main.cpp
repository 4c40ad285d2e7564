#include <csignal>
#include <iostream>
#include <new>

#include <unistd.h>

#include "cli/CommandLine.h"

int main(int argc, char** argv)
{
    // A file size limit fails the write that passes it (EFBIG), which is reported as a
    // failure, instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    // Every input is bounded in size, so an allocation that still fails leaves the machine
    // short of memory: the command ends with a message, not an abort.
    try {
        CommandLine commandLine(std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) != 0, isatty(STDERR_FILENO) != 0);
        return commandLine.Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "kestrum-cli: there is not enough memory for this command.\n";
        return 1;
    }
}
