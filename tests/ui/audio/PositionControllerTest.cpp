/*
 * Checks the seek bar, the time labels and the volume slider against the stream in the song
 * record. The controller's update methods are called directly, so the checks need not wait for a
 * timer tick. A stream exists after Play, and one test also covers the time before it.
 */
#include "ui/audio/PositionController.h"
#include "ui/audio/PlayerFixture.h"

#include <QAbstractSlider>
#include <QTimer>

namespace sonavel::uitest {
namespace {

class PositionControllerTest : public PlayerFixture {
protected:
    ui::PositionController& position() { return *window().controller<ui::PositionController>(); }
    QAbstractSlider& bar() { return *window().control<QAbstractSlider>("Sldposition"); }
    float volume() {
        // Starts outside the range of gains, so a failed read cannot pass for silence.
        float v = -1.0f;
        shell().engine().channelGetAttribute(songRecord().PlaybackHandle, engine::Attribute::Volume, v);
        return v;
    }
};

TEST_F(PositionControllerTest, GrabbingTheBarHoldsItAndReleasingAt60SecondsSeeks) {
    // Mono at 8000 Hz keeps a song of over a minute small: 520000 frames.
    load(sineSong("long.wav", 220, 65, 1, 8000));
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_EQ(bar().maximum(), 65);
    // Stands for grabbing the bar with the mouse. The timer rests while the bar is held; letting
    // go seeks to the bar's value and starts it again.
    bar().setSliderDown(true);
    EXPECT_FALSE(window().timerRunning("tmrMidiTest"));
    bar().setValue(60);
    bar().setSliderDown(false);
    EXPECT_TRUE(window().timerRunning("tmrMidiTest"));
    // Playback moves on by about 0.3 seconds, which stays within second 60 and so still reads
    // 01:00.
    runFor(300);
    position().showElapsed();
    EXPECT_EQ(text("lblM"), QStringLiteral("01"));
    EXPECT_EQ(text("lblS"), QStringLiteral("00"));
    position().refreshBar();
    EXPECT_EQ(bar().value(), 60);
}

TEST_F(PositionControllerTest, ElapsedTimeKeepsItsLastValueWithoutAStream) {
    load(sineSong("a.wav", 220, 3));
    window().control<QLabel>("lblM")->setText(QStringLiteral("02"));
    position().showElapsed(); // no stream yet
    EXPECT_EQ(text("lblM"), QStringLiteral("02"));
    ASSERT_TRUE(press("CmdPlw"));
    position().showElapsed();
    EXPECT_EQ(text("lblM"), QStringLiteral("00"));
    EXPECT_EQ(text("lblS"), QStringLiteral("00"));
}

TEST_F(PositionControllerTest, VolumeSliderZeroIsFullAndHundredIsSilence) {
    load(sineSong("a.wav", 220, 5));
    auto* slider = window().control<QAbstractSlider>("SldVolume");
    slider->setValue(100);
    ASSERT_TRUE(press("CmdPlw")); // Play applies the slider
    EXPECT_FLOAT_EQ(volume(), 0.0f);
    const std::pair<int, float> cases[] = {{0, 1.0f}, {50, 0.5f}, {75, 0.25f}, {100, 0.0f}};
    for (const auto& [value, gain] : cases) {
        // The gain is (100 - value) / 100, so 75 gives 0.25, and it reaches the running stream at
        // once.
        slider->setValue(value);
        EXPECT_FLOAT_EQ(volume(), gain) << value;
    }
}

TEST_F(PositionControllerTest, UpdatePositionLabelShowsTheLengthAtTheCurrentTempo) {
    load(sineSong("a.wav", 220, 3));
    ASSERT_TRUE(press("CmdPlw"));
    // The length comes from the bar's maximum: 187 seconds are 3:07. At a tempo 10 percent higher
    // it is 187 / 1.1 = 170 seconds, or 2:50.
    bar().setMaximum(187);
    position().UpdatePositionLabel();
    EXPECT_EQ(text("lblTime"), QStringLiteral("03:07"));
    shell().engine().channelSetAttribute(songRecord().PlaybackHandle, engine::Attribute::TempoPercent, 10.0f);
    position().UpdatePositionLabel();
    EXPECT_EQ(text("lblTime"), QStringLiteral("02:50"));
}

} // namespace
} // namespace sonavel::uitest
