/*
 * Checks which syllable is due as playback time moves on, and where that time comes from. Tables
 * built from time-tagged text are passed to a LyricClock together with a syllable index that the
 * caller owns and tick() advances. Clock and index must live on from tick to tick, because each
 * answer depends on the earlier ones. The conversion of a playback position to milliseconds and
 * the choice of time source by file path are tested separately, without a clock.
 */
#include "core/lyrics/LyricClock.h"
#include "core/lyrics/LyricTableFiller.h"
#include "core/midi/LyricTables.h"

#include <gtest/gtest.h>

#include <optional>

namespace sonavel::core {
namespace {

// Three syllables at 1000, 2000 and 3000 ms.
LyricTables threeSyllables() {
    LyricTables t;
    LyricTableFiller::showLyrics("[00:01]One\r\n[00:02]Two\r\n[00:03]Three\r\n", t);
    return t;
}

// An empty `draws` means nothing is drawn. That differs from 0, which is the preview of the first
// lines.
struct Tick {
    double ms;
    std::optional<std::size_t> draws;
};

TEST(LyricClock, TicksDrawAtMostOneDueSyllable) {
    struct Case {
        std::string name;
        bool syncStarted;
        LyricTables tables;
        std::vector<Tick> ticks;
    };
    const std::optional<std::size_t> none;
    // The index only moves forward. In the backwards case, syllables 1 and 2 are already taken at
    // 2000 ms, so 500 and 2999 draw nothing and 3000 continues with syllable 3.
    const Case cases[] = {
        {"first song of the run previews the first lines",
         false,
         threeSyllables(),
         {{0, 0}, {0, none}, {999, none}, {1000, 1}, {1500, none}, {2000, 2}, {3000, 3}, {9000, none}}},
        {"later songs wait for their first syllable",
         true,
         threeSyllables(),
         {{0, none}, {999, none}, {1000, 1}, {1001, none}}},
        {"syllables due at once are taken one per tick (seeking forwards)",
         true,
         threeSyllables(),
         {{5000, 1}, {5000, 2}, {5000, 3}, {5000, none}}},
        {"seeking backwards holds the highlight until the next syllable is due again",
         true,
         threeSyllables(),
         {{2000, 1}, {2000, 2}, {500, none}, {2999, none}, {3000, 3}}},
        {"no lyrics never draws", false, LyricTables{}, {{0, none}, {100000, none}}},
    };
    for (const Case& c : cases) {
        LyricClock clock;
        clock.SyncStarted = c.syncStarted;
        std::int32_t sylIndex = 0;
        for (std::size_t i = 0; i < c.ticks.size(); ++i)
            EXPECT_EQ(clock.tick(sylIndex, c.tables, c.ticks[i].ms), c.ticks[i].draws)
                << c.name << ", tick " << i;
        // A song without lyrics leaves the flag unset, so it does not use up the preview of the
        // run.
        EXPECT_EQ(clock.SyncStarted, c.syncStarted || c.tables.HasLyrics) << c.name;
    }
}

TEST(LyricClock, LoadStartsAgainFromTheFirstSyllable) {
    const LyricTables t = threeSyllables();
    LyricClock clock;
    std::int32_t sylIndex = 0;
    for (double ms : {0.0, 1000.0, 2000.0, 3000.0})
        clock.tick(sylIndex, t, ms);
    EXPECT_EQ(sylIndex, 4);
    sylIndex = 0; // a new load or play start
    // The clock is kept and only the index is reset. SyncStarted is still set, so time 0 gives no
    // second preview.
    EXPECT_EQ(clock.tick(sylIndex, t, 0), std::nullopt);
    EXPECT_EQ(clock.tick(sylIndex, t, 1000), std::optional<std::size_t>(1));
}

TEST(LyricClock, PlaybackTimeInTheTablesUnit) {
    struct Case {
        std::string name;
        LyricTime time;
        double ms;
    };
    // MIDI time is 480 * 1.25 = 600 ms and ignores the 99.0. Audio time is 1.2349 s, cut down to
    // 1234 ms, and ignores the tick fields.
    const Case cases[] = {
        {"MIDI: ticks at the first tempo", {true, 480, 1.25, 99.0}, 600.0},
        {"MIDI before any lyric event", {true, 0, 1.25, 99.0}, 0.0},
        {"audio: whole milliseconds", {false, 480, 1.25, 1.2349}, 1234.0},
        {"audio at the start", {false, 0, 0, 0.0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LyricClock::playbackMs(c.time), c.ms) << c.name;
}

TEST(LyricClock, MultitrackSongsAreTimedByTheirFirstTrack) {
    using S = LyricClock::Source;
    // The extension decides, in either letter case. KZB.mid shows that the same letters in the
    // file name do not count.
    const std::pair<const char*, S> cases[] = {
        {"/songs/duet.KZB", S::ArchiveTrack0},  {"/songs/duet.kzb", S::ArchiveTrack0},
        {"/songs/song.mp3", S::PlaybackHandle}, {"/songs/song.wav", S::PlaybackHandle},
        {"/songs/KZB.mid", S::PlaybackHandle},  {"", S::PlaybackHandle},
    };
    for (const auto& [path, source] : cases)
        EXPECT_EQ(LyricClock::sourceFor(path), source) << path;
}

} // namespace
} // namespace sonavel::core
