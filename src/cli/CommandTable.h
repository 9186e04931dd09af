#pragma once

#include "cli/Command.h"

#include <span>
#include <string_view>

namespace sonavel::cli {

// Every command sonavel-cli knows, in the order the help text lists them. A new command adds
// one entry in CommandTable.cpp.
std::span<const Command> commandTable();

// The command called `name`, or nullptr.
const Command* findCommand(std::string_view name);

} // namespace sonavel::cli
