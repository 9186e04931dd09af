#include "core/lyrics/LyricSourceOrder.h"

namespace sonavel::core {

LyricSourceOrder::Choice LyricSourceOrder::choose(const Mp3TailTags& tail, const Id3v2Reader::Result& id3v2) {
    Choice choice;
    if (tail.lyrics3.read() && !tail.lyrics3.lyrics.empty()) {
        choice.lyrics3 = TimedLyricText::parse(tail.lyrics3.lyrics);
        if (!choice.lyrics3.lines.empty()) {
            choice.source = Source::Lyrics3;
            return choice;
        }
        choice.lyrics3 = {};
    }
    // A Lyrics3 block without time-tagged lyrics has nothing to show in time; the SYLT frame,
    // when there is one, does.
    if (id3v2.hasSylt && !id3v2.syltEntries.syllables().empty())
        choice.source = Source::Sylt;
    return choice;
}

} // namespace sonavel::core
