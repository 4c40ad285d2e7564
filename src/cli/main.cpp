/*
 * Connects the command line to the standard streams and returns its result.
 */
#include <iostream>

#include <unistd.h>

#include "cli/CommandLine.h"

int main(int argc, char** argv)
{
    CommandLine commandLine(std::cout, std::cerr, std::cin, isatty(STDIN_FILENO) != 0, isatty(STDERR_FILENO) != 0);
    return commandLine.Run(argc, argv);
}
