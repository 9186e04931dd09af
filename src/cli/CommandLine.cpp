/*
 * Turns the argument list into an exit status. The first argument alone decides: version and help
 * are answered here, and anything else is looked up in the command table, which also supplies the
 * help text.
 */
#include "cli/CommandLine.h"

#include "cli/CommandTable.h"
#include "cli/ExitCodes.h"

#include <ostream>
#include <sstream>

#ifndef SONAVEL_VERSION
// Stands in only when the build defines no version of its own.
#define SONAVEL_VERSION "0.0"
#endif

namespace sonavel::cli {

std::string usageText() {
    std::ostringstream text;
    text << "Usage: sonavel-cli COMMAND [OPTIONS] FILE...\n"
            "       sonavel-cli --version | --help\n\nCommands:\n";
    for (const Command& command : commandTable()) {
        text << "  " << command.synopsis << "\n      " << command.summary << "\n";
    }
    text << "\nOptions:\n"
            "  --json     print one JSON array with an object per file\n"
            "  --help     show this text\n"
            "  --version  show the version\n\n"
            "Exit status: 0 when every file was handled, 1 when any failed, 2 for wrong usage.\n";
    return text.str();
}

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        // Help shown for wrong usage goes to the error stream with a usage status; help that was
        // asked for goes to the normal output.
        err << usageText();
        return kExitUsage;
    }
    const std::string& first = args.front();
    if (first == "--version" || first == "-V") {
        out << "sonavel-cli " << SONAVEL_VERSION << "\n";
        return kExitOk;
    }
    if (first == "--help" || first == "-h" || first == "help") {
        out << usageText();
        return kExitOk;
    }
    const Command* command = findCommand(first);
    if (command == nullptr) {
        err << "sonavel-cli: unknown command '" << first << "'\n\n" << usageText();
        return kExitUsage;
    }
    // The context keeps only a reference to this vector, so it must live until the command
    // returns.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    return command->run(CommandContext{rest, out, err});
}

} // namespace sonavel::cli
