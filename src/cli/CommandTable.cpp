/*
 * Holds the fixed list of commands that both the help text and the dispatch read, so one entry
 * makes a command runnable and documented.
 */
#include "cli/CommandTable.h"

#include "cli/CheckCommand.h"
#include "cli/ConvertCommand.h"
#include "cli/LyricsCommand.h"
#include "cli/MixdownCommand.h"
#include "cli/PitchCommand.h"
#include "cli/TagsCommand.h"

#include <array>

namespace sonavel::cli {

namespace {

// The array's size follows from its entries. The name is what the user types and what
// findCommand() compares; the synopsis repeats it for the help text only, so the two have to be
// kept in step by hand.
const std::array kCommands{
    Command{"pitch", "pitch [--json] FILE...",
            "measure the reference tuning (A4, 424-448 Hz) of each file; --precise adds A4 to 0.01 Hz",
            &runPitchCommand},
    Command{"check", "check [--json] FILE...",
            "tell whether each file is tuned to 440 Hz, to 432 Hz or neither", &runCheckCommand},
    Command{"convert", "convert --target HZ [--force] [--out DIR] [-j N] FILE...",
            "retune songs, MIDI/KAR and KZB too, to a target (174 ... 963 Hz) into MP3 files",
            &runConvertCommand},
    Command{"tags", "tags [--json] FILE...",
            "show the ID3v2.3, ID3v1 and Lyrics3 tags, reference tuning and embedded lyrics",
            &runTagsCommand},
    Command{"lyrics", "lyrics [--json | --lrc] FILE...",
            "print the timed syllables of MIDI/KAR songs, .lrc files and MP3 lyrics (Lyrics3, SYLT)",
            &runLyricsCommand},
    Command{"mixdown", "mixdown [--volumes A,B,C] [--out FILE.wav] ARCHIVE.KZB",
            "mix the tracks of a KZB multitrack archive into a WAV file (track volumes 1 loudest ... 127 "
            "silent)",
            &runMixdownCommand},
};

} // namespace

std::span<const Command> commandTable() {
    return kCommands;
}

// The match is exact and case-sensitive: "check" is found, "Check" is not. The pointer leads into
// the static table, so it stays valid while the program runs.
const Command* findCommand(std::string_view name) {
    for (const Command& command : kCommands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

} // namespace sonavel::cli
