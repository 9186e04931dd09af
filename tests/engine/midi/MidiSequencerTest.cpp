/*
 * Checks how ticks of a parsed song become seconds and sample frames, and when rendering hands out
 * the events. Songs are built in memory, parsed into an SmfFile and given to a MidiSequencer
 * together with a sample rate. Tests then either ask for conversions directly or call render()
 * block after block, where an event's absolute frame is the sum of the earlier block lengths plus
 * the offset passed to the callback. Seeking, chasing and changing the tempo factor are checked
 * against the same tick and frame arithmetic.
 */
#include "engine/midi/MidiSequencer.h"

#include "core/audio/TimeFormat.h"
#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

using namespace sonavel::engine;
using namespace sonavel::testsupport;

namespace {

// EXPECT is used because ASSERT cannot stand in a function that returns a value. A failed parse
// therefore marks the test as failed but still returns the file.
SmfFile parsed(const SmfWriter& writer) {
    SmfFile file;
    EXPECT_TRUE(file.parse(writer.bytes()));
    return file;
}

TEST(MidiSequencer, ConvertsTicksAndTimeAcrossATempoChange) {
    const SmfFile file = parsed(tempoChangeSong());
    const MidiSequencer seq(file, 44100);
    // At 500000 microseconds a quarter and 480 ticks a quarter, 480 ticks last 0.5 s, which puts
    // the tempo change at tick 7680 on 8 s. After it a quarter lasts 0.666667 s.
    EXPECT_DOUBLE_EQ(seq.tickToSeconds(480), 0.5);
    EXPECT_DOUBLE_EQ(seq.tickToSeconds(kTempoChangeTick), 8.0);
    EXPECT_NEAR(seq.tickToSeconds(kTempoChangeTick + 480), 8.0 + 0.666667, 1e-12);
    EXPECT_EQ(seq.tickToSample(kTempoChangeTick), 352800);
    // A fractional frame is rounded up, so an event does not sound before its time.
    EXPECT_EQ(seq.tickToSample(kTempoChangeTick + 480), 352800 + 29401); // 29400.0147 frames
    // A tempo holds from its own tick on; the tick before still has the old one.
    EXPECT_EQ(seq.tempoAt(kTempoChangeTick - 1), 500000u);
    EXPECT_EQ(seq.tempoAt(kTempoChangeTick), 666667u);
    // The round trip must return the same tick on both sides of the change at 7680. Rounding
    // errors in the seconds must not drop a tick.
    for (const std::uint32_t tick : {0u, 1u, 479u, 7679u, 7680u, 7681u, 10000u, 15359u})
        EXPECT_EQ(seq.secondsToTick(seq.tickToSeconds(tick)), tick) << tick;
}

// Every event comes out at the frame the tempo map gives its tick, whatever the block size.
TEST(MidiSequencer, RenderBlocksYieldEventsAtTheirExactFrames) {
    const SmfFile file = parsed(tempoChangeSong());
    // Blocks of one frame force offset 0, and 37 frames put block edges at odd places relative to
    // the beats.
    for (const std::uint32_t block : {1u, 37u, 512u, 4096u}) {
        MidiSequencer seq(file, 44100);
        std::size_t seen = 0;
        std::int64_t blockStart = 0;
        bool exact = true;
        // The limit of 20 seconds ends the loop if the sequencer does not reach its end, and the
        // last check then fails instead of the test hanging.
        while (!seq.atEnd() && blockStart < 20 * 44100) {
            seq.render(block, [&](const SmfEvent& event, std::uint32_t offset) {
                exact = exact && offset < block && blockStart + offset == seq.tickToSample(event.tick);
                ++seen;
            });
            blockStart += block;
        }
        EXPECT_TRUE(exact) << block;
        // An equal count shows that no event is lost or repeated at a block edge, which the frame
        // check alone would not reveal.
        EXPECT_EQ(seen, file.events().size()) << block;
        EXPECT_TRUE(seq.atEnd());
    }
}

TEST(MidiSequencer, TheUserTempoFactorSurvivesTheSongsTempoChange) {
    const SmfFile file = parsed(tempoChangeSong());
    MidiSequencer seq(file, 44100);
    EXPECT_DOUBLE_EQ(seq.currentBpm(), 120.0);
    seq.setTempoFactor(2.0);
    std::int64_t changeFrame = -1, start = 0;
    while (changeFrame < 0 && !seq.atEnd()) {
        seq.render(256, [&](const SmfEvent& e, std::uint32_t offset) {
            if (file.tempoOf(e) == 666667)
                changeFrame = start + offset;
        });
        start += 256;
    }
    // The factor stretches time: at 2.0 the change moves from 8 s to 16 s. currentTempo() keeps
    // the song's own value, while currentBpm() includes the factor, so 90 becomes 45.
    EXPECT_EQ(changeFrame, 2 * 352800);
    EXPECT_DOUBLE_EQ(seq.tempoFactor(), 2.0);
    EXPECT_EQ(seq.currentTempo(), 666667u);
    EXPECT_NEAR(seq.currentBpm(), 45.0, 1e-4);
    seq.setTempoFactor(1.0);
    EXPECT_NEAR(seq.currentBpm(), 90.0, 1e-4);
}

TEST(MidiSequencer, AFactorChangedMidSongOnlyStretchesWhatFollows) {
    const SmfFile file = parsed(tempoChangeSong());
    MidiSequencer seq(file, 44100);
    seq.render(44100, [](const SmfEvent&, std::uint32_t) {}); // 1 s = tick 960
    EXPECT_EQ(seq.positionTick(), 960u);
    seq.setTempoFactor(0.5);
    std::int64_t frame = -1;
    seq.render(44100, [&](const SmfEvent& e, std::uint32_t offset) {
        if (e.tick == 1440 && frame < 0)
            frame = 44100 + offset;
    });
    // From tick 960 to 1440 the song would take 22050 frames. Factor 0.5 halves that to 11025, and
    // the 44100 frames already played stay as they were.
    EXPECT_EQ(frame, 44100 + 11025); // 480 ticks at double speed
}

TEST(MidiSequencer, SeekStartsFromTheTickWithItsTempo) {
    const SmfFile file = parsed(tempoChangeSong());
    MidiSequencer seq(file, 44100);
    seq.seek(kTempoChangeTick);
    EXPECT_EQ(seq.positionFrames(), 352800);
    EXPECT_EQ(seq.positionTick(), kTempoChangeTick);
    EXPECT_EQ(seq.currentTempo(), 666667u);
    // The offset starts at a value the test does not expect, so a callback that fails to set it
    // cannot pass for offset 0.
    std::uint32_t firstTick = 0, firstOffset = 99;
    bool any = false;
    seq.render(64, [&](const SmfEvent& e, std::uint32_t offset) {
        if (!any) {
            firstTick = e.tick;
            firstOffset = offset;
            any = true;
        }
    });
    ASSERT_TRUE(any);
    EXPECT_EQ(firstTick, kTempoChangeTick);
    // An event exactly on the target tick belongs to the first block after the seek and is not
    // skipped.
    EXPECT_EQ(firstOffset, 0u);
    seq.seek(0);
    EXPECT_EQ(seq.positionFrames(), 0);
    EXPECT_EQ(seq.currentTempo(), 500000u);
}

TEST(MidiSequencer, ChaseReplaysControllersAndProgramsButNoNotes) {
    const SmfFile file = parsed(melodyVolumeSong());
    const MidiSequencer seq(file, 44100);
    int controllers = 0, programs = 0, notes = 0;
    seq.chase(5 * 96, [&](const SmfEvent& e) {
        // Each comparison adds 0 or 1. The commands are control change, program change, and note
        // on or note off.
        controllers += e.command() == 0xB0;
        programs += e.command() == 0xC0;
        notes += e.command() == 0x90 || e.command() == 0x80;
    });
    EXPECT_EQ(controllers, 5);
    EXPECT_EQ(programs, 1);
    EXPECT_EQ(notes, 0);
}

TEST(MidiSequencer, LengthOfASongOfThreeMinutesSevenPointFourSeconds) {
    const SmfFile file = parsed(songOfLength(187.4));
    const MidiSequencer seq(file, 44100);
    EXPECT_NEAR(seq.lengthSeconds(), 187.4, 1e-9);
    using sonavel::core::TimeFormat;
    // 187.4 s rounds to 187, which is 3 * 60 + 7.
    EXPECT_EQ(TimeFormat::songLength(TimeFormat::roundSeconds(seq.lengthSeconds())), "3:07");
}

TEST(MidiSequencer, SmpteDivisionTimesTicksByFrames) {
    auto bytes = lyricSong(1).bytes();
    // These two bytes are the header's division field. 0xE7 is -25 as a signed byte, and the
    // negative sign marks SMPTE timing, where tempo plays no part.
    bytes[12] = 0xE7; // 25 frames per second
    bytes[13] = 40;   // 40 ticks per frame: 1000 ticks a second
    SmfFile file;
    ASSERT_TRUE(file.parse(bytes));
    const MidiSequencer seq(file, 48000);
    EXPECT_DOUBLE_EQ(seq.tickToSeconds(1000), 1.0);
    // 96 ticks at 1000 a second are 0.096 s, or 4608 frames at 48000 Hz.
    EXPECT_EQ(seq.tickToSample(96), 4608);
}

} // namespace
