#include "ui/audio/PlayerFixture.h"

#include <cmath>

namespace sonavel::uitest {
namespace {

class LiveRetuneTest : public PlayerFixture {};

// What is heard: a 440 Hz song played with no target, with the 432 Hz target (-0.32
// semitones) and with that target but the default tone kept.
TEST_F(LiveRetuneTest, ChosenTargetPlaysTheSongShifted) {
    struct Case {
        int target; // -1 = none
        bool defaultTone;
        double expectedHz;
    };
    const Case cases[] = {
        {-1, false, 440.0}, {4, false, 440.0 * std::pow(2.0, -0.32 / 12.0)}, {4, true, 440.0}};
    const std::string song = sineSong("a440.wav", 440, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        load(song);
        if (c.target >= 0) {
            ASSERT_TRUE(press(("CmdSolf(" + std::to_string(c.target) + ")").c_str()));
        }
        tuningChoice().DefaultToneFlag = c.defaultTone;
        ASSERT_TRUE(press("CmdPlw"));
        runFor(700);
        EXPECT_NEAR(playedFrequency(), c.expectedHz, 1.0);
        ASSERT_TRUE(press("CmdStw"));
    }
}

} // namespace
} // namespace sonavel::uitest
