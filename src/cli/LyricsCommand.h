#pragma once

#include "cli/Command.h"

namespace sonavel::cli {

// sonavel-cli lyrics [--json | --lrc] FILE...: the syllable table of MIDI and KAR songs (start
// time in milliseconds, line, text), as JSON, or as time-tagged lyric text, one line a row.
int runLyricsCommand(const CommandContext& context);

} // namespace sonavel::cli
