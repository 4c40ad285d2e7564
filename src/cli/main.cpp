#include <csignal>
#include <iostream>

#include <unistd.h>

#include "cli/CommandLine.h"

int main(int argc, char** argv)
{
    // A file size limit fails the write that passes it (EFBIG), which is reported as a
    // failure, instead of ending the program without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    CommandLine commandLine(std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) != 0, isatty(STDERR_FILENO) != 0);
    return commandLine.Run(argc, argv);
}
