#pragma once
// Fills the shared lyric tables from the lyric sources of audio and multitrack songs:
// time-tagged lyric text (a multitrack song's lyric file, a Lyrics3 block's lyrics) and the
// syllables of a SYLT frame. Every filler rebuilds the tables from scratch, keeps their
// invariants and ends with the display copy taken. Times are milliseconds of the song's
// playback position. Stateless; any thread, one tables record at a time.

#include "core/lyrics/LyricSourceOrder.h"
#include "core/lyrics/TimedLyricText.h"
#include "core/tags/Lyrics3Block.h"
#include "core/tags/SyltFrame.h"

#include <string_view>

namespace sonavel::core {

class LyricTables;

class LyricTableFiller {
public:
    // Each time-tagged line becomes one syllable that is a whole line, in time order. Text
    // without a usable time tag leaves the tables empty. Returns HasLyrics.
    static bool showLyrics(std::string_view text, LyricTables& tables);
    static bool showLyrics(const TimedLyricText& lyrics, LyricTables& tables);

    // One syllable per SYLT row in frame order; a row whose text starts with "/" opens a new
    // line. Returns HasLyrics (false when the frame holds no syllable).
    static bool mp3Sylt(const SyltEntries& entries, LyricTables& tables);

    // The Lyrics3 block's lyrics when the block was read and its lyrics carry time tags;
    // otherwise the tables are left empty. Returns HasLyrics.
    static bool fromLyrics3(const Lyrics3Block& block, LyricTables& tables);

    // The source an MP3 song shows, as LyricSourceOrder chose it. Returns HasLyrics.
    static bool fromChoice(const LyricSourceOrder::Choice& choice, const SyltEntries& sylt,
                           LyricTables& tables);
};

} // namespace sonavel::core
