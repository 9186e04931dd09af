// The level window's bar height and the input volume of its slider.
#include "core/recorder/LevelMeter.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

TEST(LevelMeter, BarFollowsTheLeftChannelUpTo30000) {
    struct Case {
        std::int32_t level;
        int height;
    };
    // Picture of 117 pixels; the right channel (high 16 bits) does not count.
    for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{15000, 58}, Case{30000, 117}, Case{32768, 127},
                         Case{(32768 << 16) | 3000, 11}})
        EXPECT_EQ(levelBarHeight(c.level, 117), c.height) << c.level;
}

TEST(LevelMeter, SliderTopIsFullInput) {
    EXPECT_FLOAT_EQ(inputVolumeOfSlider(0), 1.0f);
    EXPECT_FLOAT_EQ(inputVolumeOfSlider(25), 0.75f);
    EXPECT_FLOAT_EQ(inputVolumeOfSlider(100), 0.0f);
    EXPECT_FLOAT_EQ(inputVolumeOfSlider(140), 0.0f);
}

} // namespace
} // namespace sonavel::core
