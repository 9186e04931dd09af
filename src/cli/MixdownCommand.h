#pragma once

#include "cli/Command.h"

namespace sonavel::cli {

// sonavel-cli mixdown [--volumes A,B,C] [--out FILE.wav] ARCHIVE.KZB: the tracks of a
// multitrack archive mixed into one 16-bit stereo WAV file at the track sliders' values
// (1 loudest, 127 silent; by default the values an archive's load gives them).
int runMixdownCommand(const CommandContext& context);

} // namespace sonavel::cli
