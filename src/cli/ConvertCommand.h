#pragma once

#include "cli/Command.h"

namespace sonavel::cli {

// `convert --target HZ [--force] [--out DIR] [-j N] FILE...`: retunes songs into MP3 files
// named "<caption>-<file name>". Main thread only.
int runConvertCommand(const CommandContext& context);

} // namespace sonavel::cli
