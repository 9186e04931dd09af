#pragma once

#include "cli/Command.h"

namespace sonavel::cli {

// sonavel-cli tags [--json] FILE...: what the ID3v2.3, ID3v1 and Lyrics3 readers find in each
// file, the reference tuning its ID3v1 comment names, and which embedded lyrics the player
// would show.
int runTagsCommand(const CommandContext& context);

} // namespace sonavel::cli
