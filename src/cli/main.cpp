#include "cli/CommandLine.h"

#include <csignal>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A file size limit makes a write fail (EFBIG) instead of killing the program half-way
    // through a file; the encoder inherits this and reports the failed write itself.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    try {
        return sonavel::cli::runCommandLine(args, std::cout, std::cerr);
    } catch (const std::exception& error) {
        std::cerr << "sonavel-cli: " << error.what() << "\n";
        return 1;
    }
}
