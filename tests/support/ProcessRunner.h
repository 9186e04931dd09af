#pragma once

#include <string>
#include <vector>

namespace sonavel::testsupport {

struct ProcessOutput {
    int exitCode = -1; // -1 when the program could not be started or did not exit normally
    std::string out;
    std::string err;
};

// Runs a program with an argument vector (no shell), its standard input empty, and collects
// its standard output, standard error and exit code. Blocks the calling thread until it ends.
ProcessOutput runProgram(const std::vector<std::string>& argv);

// Path of `name` found on PATH, or an empty string.
std::string findOnPath(const std::string& name);

} // namespace sonavel::testsupport
