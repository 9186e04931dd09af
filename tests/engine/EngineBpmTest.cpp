// Tempo of decoding channels: click tracks at known tempos, silence, bad ranges and handles.
#include "engine/BeatTracker.h"
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace sonavel::engine;
using sonavel::testsupport::clickTrack;
using sonavel::testsupport::silence;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::writeWav;

namespace {

struct BpmCase {
    double bpm;
};

class EngineBpm : public ::testing::TestWithParam<BpmCase> {};

} // namespace

TEST_P(EngineBpm, ClickTrackReadsItsTempoWithinOneBeatPerMinute) {
    TempDir dir;
    const std::string path = dir.file("click.wav");
    ASSERT_TRUE(writeWav(path, clickTrack(GetParam().bpm, 32.0)));
    Engine engine;
    const Handle h = engine.streamCreateFile(path, flags::kDecode | flags::kFloat);
    ASSERT_NE(h, 0u);
    // kFreeSource hands the channel over to this call, so the handle is dead afterwards whatever
    // the reading.
    const float bpm = engine.bpmDecodeGet(h, 0.0, 30.0, flags::kBpmMult2 | flags::kFreeSource);
    EXPECT_NEAR(bpm, GetParam().bpm, 1.0);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Ok);
    ChannelInfo info;
    EXPECT_FALSE(engine.channelGetInfo(h, info)) << "kFreeSource frees the channel";
}

INSTANTIATE_TEST_SUITE_P(Tempos, EngineBpm, ::testing::Values(BpmCase{90.0}, BpmCase{120.0}, BpmCase{140.0}));

// Zero is the common result of every failure here, so the error code is what tells the cases
// apart.
TEST(EngineBpmFailures, SilenceBadRangesAndBadHandlesGiveZeroWithTheirCodes) {
    TempDir dir;
    const std::string quiet = dir.file("quiet.wav");
    const std::string click = dir.file("click.wav");
    ASSERT_TRUE(writeWav(quiet, silence(10.0, 44100, 2)));
    ASSERT_TRUE(writeWav(click, clickTrack(120.0, 10.0)));
    Engine engine;

    const Handle silent = engine.streamCreateFile(quiet, flags::kDecode);
    EXPECT_EQ(engine.bpmDecodeGet(silent, 0.0, 30.0, flags::kBpmMult2), 0.0f);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Ended);

    const Handle h = engine.streamCreateFile(click, flags::kDecode);
    // A range whose end equals its start is empty and refused. Without kFreeSource the channel
    // survives the refusal, which lets the next call use it again.
    EXPECT_EQ(engine.bpmDecodeGet(h, 5.0, 5.0, 0), 0.0f);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::IllegalParam);
    EXPECT_EQ(engine.bpmDecodeGet(h, -1.0, 5.0, flags::kFreeSource), 0.0f);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::IllegalParam) << "the failure's code survives the free";
    ChannelInfo info;
    EXPECT_FALSE(engine.channelGetInfo(h, info)) << "kFreeSource frees the channel on failure too";

    // Zero is also what a failed stream creation returns, so passing such a result on ends in a
    // handle error.
    EXPECT_EQ(engine.bpmDecodeGet(0, 0.0, 30.0, 0), 0.0f);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
}

// The value is doubled until it reaches the lower limit: 25 becomes 50, then 100, while 120 is
// already high enough. Zero must come back unchanged, since doubling would never lift it to 60.
TEST(EngineBpmFailures, HalfTimeReadingIsDoubledOnlyWhenAsked) {
    EXPECT_DOUBLE_EQ(doubledIntoRange(45.0, 60.0), 90.0);
    EXPECT_DOUBLE_EQ(doubledIntoRange(25.0, 60.0), 100.0);
    EXPECT_DOUBLE_EQ(doubledIntoRange(120.0, 60.0), 120.0);
    EXPECT_DOUBLE_EQ(doubledIntoRange(0.0, 60.0), 0.0);
}
