#pragma once

#include "cli/Command.h"

namespace sonavel::cli {

// sonavel-cli check [--json] FILE...: per file the verdict the window's tuning check shows
// ("Frequenza 440Hertz", "Frequenza 432Hertz" or "Frequenza Fuori Range").
int runCheckCommand(const CommandContext& context);

} // namespace sonavel::cli
