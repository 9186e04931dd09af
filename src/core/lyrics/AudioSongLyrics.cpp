/*
 * Reads the tags at both ends of a song file, lets LyricSourceOrder pick one lyric source and has
 * LyricTableFiller write it to the tables.
 */
#include "core/lyrics/AudioSongLyrics.h"

#include "core/lyrics/LyricSourceOrder.h"
#include "core/lyrics/LyricTableFiller.h"
#include "core/midi/LyricTables.h"
#include "core/tags/Id3v2Reader.h"
#include "core/tags/Mp3TailTags.h"

#include <optional>

namespace sonavel::core {

bool readAudioSongLyrics(const std::string& path, LyricTables& tables) {
    tables.clear();
    std::string error;
    const std::optional<Mp3TailTags> tail = Mp3TailTags::read(path, error);
    const std::optional<Id3v2Reader::Result> id3v2 = Id3v2Reader::read(path, error);
    // Both reads must succeed: if either fails, the other's lyrics are not used and the tables
    // stay as clear() left them.
    if (!tail || !id3v2)
        return false;
    return LyricTableFiller::fromChoice(LyricSourceOrder::choose(*tail, *id3v2), id3v2->syltEntries, tables);
}

} // namespace sonavel::core
