/*
 * Checks the tempo label of the MIDI player, both from plain numbers and from a sequencer that
 * plays through a tempo change.
 */
#include "core/midi/MidiPlayerText.h"

#include "engine/midi/MidiSequencer.h"
#include "support/MidiFixtures.h"

#include <gtest/gtest.h>

using namespace sonavel::core;

namespace {

// The factor stretches the beat, so a larger one is slower: 500000 * 1.25 = 625000 microseconds,
// which is 96 beats per minute. A zero factor or tempo gives no label.
TEST(MidiPlayerText, BpmLabelOfTheSongTempoAndTheUserFactor) {
    EXPECT_EQ(MidiPlayerText::bpmLabel(1.0, 500000), "Bpm: 120.0");
    EXPECT_EQ(MidiPlayerText::bpmLabel(1.0, 666667), "Bpm: 90.0");
    EXPECT_EQ(MidiPlayerText::bpmLabel(1.25, 500000), "Bpm: 96.0");
    EXPECT_EQ(MidiPlayerText::bpmLabel(0.0, 500000), std::nullopt);
    EXPECT_EQ(MidiPlayerText::bpmLabel(1.0, 0), std::nullopt);
}

TEST(MidiPlayerText, AfterTheSongsTempoChangeTheLabelFollowsAndTheFactorStays) {
    sonavel::engine::SmfFile file;
    ASSERT_TRUE(file.parse(sonavel::testsupport::tempoChangeSong().bytes()));
    sonavel::engine::MidiSequencer sequencer(file, 44100);
    sequencer.setTempoFactor(1.25);
    // The check for the end lets the test fail, not hang, if the tempo does not change.
    while (sequencer.currentTempo() == 500000 && !sequencer.atEnd())
        sequencer.render(1024, [](const sonavel::engine::SmfEvent&, std::uint32_t) {});
    EXPECT_EQ(MidiPlayerText::bpmLabel(sequencer.tempoFactor(), sequencer.currentTempo()), "Bpm: 72.0");
    sequencer.setTempoFactor(1.0);
    EXPECT_EQ(MidiPlayerText::bpmLabel(sequencer.tempoFactor(), sequencer.currentTempo()), "Bpm: 90.0");
}

} // namespace
