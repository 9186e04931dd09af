#pragma once
// Which embedded lyrics an MP3 song shows: a Lyrics3 block with time-tagged lyrics comes first;
// without one, the synchronised lyrics (SYLT) of the song's own ID3v2 tag. Pure decision on
// what the tag readers found; any thread.

#include "core/lyrics/TimedLyricText.h"
#include "core/tags/Id3v2Reader.h"
#include "core/tags/Mp3TailTags.h"

namespace sonavel::core {

class LyricSourceOrder {
public:
    enum class Source { None, Lyrics3, Sylt };

    struct Choice {
        Source source = Source::None;
        TimedLyricText lyrics3; // the Lyrics3 lines when source is Lyrics3
    };

    static Choice choose(const Mp3TailTags& tail, const Id3v2Reader::Result& id3v2);
};

} // namespace sonavel::core
