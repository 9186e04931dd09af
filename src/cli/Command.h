#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace sonavel::cli {

// Arguments after the command name, and the streams the command writes to.
struct CommandContext {
    const std::vector<std::string>& args;
    std::ostream& out;
    std::ostream& err;
};

// One sonavel-cli command: its name, a one-line synopsis for the help text and its entry point,
// which returns the exit status. Commands run on the main thread.
struct Command {
    std::string_view name;
    std::string_view synopsis; // e.g. "pitch [--json] FILE..."
    std::string_view summary;
    int (*run)(const CommandContext& context);
};

} // namespace sonavel::cli
