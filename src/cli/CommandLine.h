#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace sonavel::cli {

// Top level of sonavel-cli: --version, --help and the dispatch to a command.
// `args` excludes the program name. Returns the exit status.
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The top-level help text.
std::string usageText();

} // namespace sonavel::cli
