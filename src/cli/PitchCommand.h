#pragma once

#include "cli/Command.h"

namespace sonavel::cli {

// sonavel-cli pitch [--json] [--precise] FILE...: per file the whole-hertz caption the window
// shows and the best reference with its decimals; --precise adds the precise A4 reading.
int runPitchCommand(const CommandContext& context);

} // namespace sonavel::cli
