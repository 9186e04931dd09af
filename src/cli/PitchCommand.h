#pragma once

#include "cli/Command.h"

namespace sonavel::cli {

// sonavel-cli pitch [--json] FILE...: per file the whole-hertz caption the window shows and
// the best reference with its decimals.
int runPitchCommand(const CommandContext& context);

} // namespace sonavel::cli
