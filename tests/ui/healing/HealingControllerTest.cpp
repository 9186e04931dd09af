// The "Sound of Health" column driven through its real widgets and the timers'
// handlers: no test waits for a timer, so a 30-minute period takes
// microseconds.

#include "ui/support/WindowTest.h"

#include "support/AudioFixtures.h"
#include "ui/healing/HealingController.h"
#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <filesystem>

namespace sonavel::uitest {
namespace {

// Each test calls startWindow() first, since the other helpers reach through the window or the
// shell, and then healing(), so that the controller exists before a button is clicked.
class HealingControllerTest : public WindowTest {
protected:
    // Starts the window; with `realTones` the application folder holds short playable tones
    // instead of the fixture's unreadable stand-ins.
    void startWindow(bool realTones) {
        // The files have to be in place before the shell starts. Both hold the same tone, which is
        // enough here: the tests compare handles, flags and volumes, not pitch.
        if (realTones) {
            const auto tone = testsupport::tunedChord(432.0, {0}, 1.0, 44100, 2);
            ASSERT_TRUE(testsupport::writeWav((home() / "432.wav").string(), tone));
            ASSERT_TRUE(testsupport::writeWav((home() / "528.wav").string(), tone));
        }
        ASSERT_TRUE(startShell());
    }
    // Uses the window's own controller if it has one and creates one otherwise, so a second set of
    // handlers is not connected to the same buttons.
    ui::HealingController& healing() {
        auto* c = window().controller<ui::HealingController>();
        if (c == nullptr)
            c = new ui::HealingController(window(), window().context());
        return *c;
    }
    QAbstractButton* button(const std::string& name) { return window().control<QAbstractButton>(name); }
    QLabel* label(const std::string& name) { return window().control<QLabel>(name); }
    QSlider* volume() { return window().control<QSlider>("Sld_Jng"); }
    // Asks for the widget's own hidden flag. Unlike isVisible(), this does not depend on whether
    // its parents are on screen.
    bool shown(const std::string& name) { return !window().control(name)->isHidden(); }
    bool running(const char* timer) { return window().timer(timer)->isActive(); }
    engine::Engine& engine() { return shell().engine(); }
    // The details are thrown away; a handle counts as alive when the engine can still describe it.
    bool alive(engine::Handle h) {
        engine::ChannelInfo info;
        return engine().channelGetInfo(h, info);
    }
    // Starts at -1, which no test expects, so a failed read cannot pass for a real volume.
    float streamVolume() {
        float v = -1.0f;
        EXPECT_TRUE(engine().channelGetAttribute(healing().healingStream(), engine::Attribute::Volume, v));
        return v;
    }
    // Plays n seconds of the period, one call of each handler per second. The calls are direct and
    // do not ask whether the timers are still active, so a test can step right up to the end of a
    // period and over it.
    void seconds(int n) {
        for (int i = 0; i < n; ++i) {
            healing().tmrDur();
            healing().tmrDigit();
        }
    }
};

TEST_F(HealingControllerTest, MissingToneStillRunsDisplayBlinkAndPeriod) {
    startWindow(false);
    std::filesystem::remove(home() / "432.wav");
    healing(); // connected before the press
    button("CmdJngle(0)")->click();

    // Handle 0 means that no sound is playing. The missing tone is not reported, and the display,
    // the blinking and the period go on without it.
    EXPECT_EQ(healing().healingStream(), 0u);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(running("TmrDur"));
    EXPECT_TRUE(running("TmrDigit"));
    EXPECT_TRUE(running("Timer3"));
    EXPECT_TRUE(shown("LblSoundM"));
    EXPECT_TRUE(shown("LblSoundS"));
    EXPECT_EQ(label("LblSoundM")->text(), "00");
    EXPECT_TRUE(shown("ImgNote(0)"));

    // 61 seconds are one minute and one second, so both labels have to move.
    seconds(61);
    EXPECT_EQ(label("LblSoundM")->text(), "01");
    EXPECT_EQ(label("LblSoundS")->text(), "01");
    window().control("Picture2")->setVisible(true); // as the recorder would show it
    // The note was shown by the click, so the first call is the hidden phase, which also puts
    // Picture2 away. The second call shows the note again, and the note of the other button stays
    // out of it.
    healing().timer3();
    EXPECT_FALSE(shown("ImgNote(0)"));
    EXPECT_FALSE(shown("Picture2"));
    healing().timer3();
    EXPECT_TRUE(shown("ImgNote(0)"));
    EXPECT_FALSE(shown("ImgNote(1)"));

    // 61 seconds have gone, so this brings the total to 1200, the twenty minutes of the default
    // period.
    seconds(1200 - 61);
    EXPECT_FALSE(running("TmrDur"));
    EXPECT_FALSE(running("TmrDigit"));
    EXPECT_FALSE(running("Timer3"));
    EXPECT_FALSE(shown("LblSoundM"));
    EXPECT_FALSE(shown("ImgNote(0)"));
    // A period that runs out leaves a single "0" in the labels, whereas a start and STOP write
    // "00".
    EXPECT_EQ(label("LblSoundM")->text(), "0");
    EXPECT_EQ(label("LblSoundS")->text(), "0");
}

TEST_F(HealingControllerTest, ThirtyMinutesChosenWhilePlayingRunsToThirtyThenReturnsToTwenty) {
    startWindow(false);
    healing();
    button("CmdJngle(1)")->click();
    // 19 minutes, one short of the default end, so the longer choice is made while the old limit
    // is still ahead.
    seconds(1140);
    button("OptTime(1)")->click();
    EXPECT_EQ(healingState().HealingDuration, 1800);
    // Brings the total to 1799, or 29:59. The seconds already played still count after the change;
    // otherwise the display would show 10 minutes here and the next second would not end the
    // period.
    seconds(1799 - 1140);
    EXPECT_TRUE(running("TmrDur"));
    EXPECT_EQ(label("LblSoundM")->text(), "29");
    seconds(1);
    EXPECT_FALSE(running("TmrDur"));
    // The longer time holds for one period: its end moves the option and the stored duration back
    // to twenty minutes.
    EXPECT_TRUE(button("OptTime(0)")->isChecked());
    EXPECT_FALSE(button("OptTime(1)")->isChecked());
    EXPECT_EQ(healingState().HealingDuration, 1200);
}

TEST_F(HealingControllerTest, SoundLoopsAtTheSliderVolumeAndSwitchesCleanly) {
    startWindow(true);
    healing();
    volume()->setValue(30);
    button("CmdJngle(0)")->click();
    const engine::Handle first = healing().healingStream();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(engine().channelIsActive(first), engine::ActiveState::Playing);
    engine::ChannelInfo info;
    ASSERT_TRUE(engine().channelGetInfo(first, info));
    EXPECT_TRUE(info.flags & engine::flags::kLoop);
    // The slider works upside down: the volume is (100 - value) / 100, so 30 gives 0.7 and 80
    // gives 0.2.
    EXPECT_FLOAT_EQ(streamVolume(), 0.7f);
    volume()->setValue(80);
    EXPECT_FLOAT_EQ(streamVolume(), 0.2f);

    // Runs the display to 2:05, so that the "00" expected after the switch can only come from a
    // reset.
    seconds(125);
    button("CmdJngle(1)")->click();
    const engine::Handle second = healing().healingStream();
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    // The slider has not moved since the first sound, so the new stream must have taken its volume
    // at the start.
    EXPECT_FLOAT_EQ(streamVolume(), 0.2f);
    EXPECT_EQ(label("LblSoundM")->text(), "00");
    EXPECT_EQ(label("LblSoundS")->text(), "00");
    EXPECT_TRUE(shown("ImgNote(1)"));
    EXPECT_FALSE(shown("ImgNote(0)"));
    // The old sound fades out and is then freed.
    healing().releaseFadingStreams();
    // healingStream() now gives the second sound, so the handle saved earlier is what tells
    // whether the first one was freed.
    EXPECT_FALSE(alive(first));
    EXPECT_TRUE(alive(second));

    button("OptTime(1)")->click();
    // Five minutes into a thirty-minute period, so it is STOP and not the end of the period that
    // resets the display and the option.
    seconds(300);
    button("CmdStopJ")->click();
    EXPECT_EQ(healing().healingStream(), 0u);
    healing().releaseFadingStreams();
    EXPECT_FALSE(alive(second));
    EXPECT_EQ(label("LblSoundM")->text(), "00");
    EXPECT_EQ(label("LblSoundS")->text(), "00");
    EXPECT_FALSE(shown("LblSoundS"));
    EXPECT_FALSE(shown("ImgNote(1)"));
    EXPECT_TRUE(button("OptTime(0)")->isChecked());
    EXPECT_FALSE(running("TmrDur"));

    // A new start after STOP gives a full new period of twenty minutes.
    button("CmdJngle(0)")->click();
    // Had the 300 seconds before STOP been kept, the sound would have ended after 900 of these.
    seconds(1199);
    EXPECT_NE(healing().healingStream(), 0u);
    seconds(1);
    EXPECT_EQ(healing().healingStream(), 0u);
}

TEST_F(HealingControllerTest, VolumeSliderWithNothingPlayingChangesNothing) {
    startWindow(true);
    healing();
    engine::ChannelInfo info;
    engine().channelGetInfo(0, info); // leaves a known error code behind
    // An engine call that changed the error code would show up in the comparison below, even if
    // nothing moved on screen.
    const auto before = engine().errorGetCode();
    volume()->setValue(10);
    // Two different values make sure that the slider really changes at least once, wherever it
    // stood; setting the value it already has sends no signal.
    volume()->setValue(90);
    EXPECT_EQ(engine().errorGetCode(), before);
    EXPECT_EQ(healing().healingStream(), 0u);
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(running("TmrDur"));
    EXPECT_FALSE(shown("LblSoundM"));
}

TEST_F(HealingControllerTest, StartRepaintsTheTargetButtonsAndPlayerStopFreezesTheNote) {
    startWindow(false);
    healing();
    auto* target = window().control<ui::SonaButton>("CmdSolf(3)");
    // Gives one button a different colour beforehand, so that the start has something to repaint.
    // All ten are then checked for the light colour.
    target->setBackColour(QColor(0, 192, 192));
    button("CmdJngle(0)")->click();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(window().control<ui::SonaButton>("CmdSolf(" + std::to_string(i) + ")")->backColour(),
                  QColor(192, 255, 255))
            << i;
    }

    healing().timer3(); // hidden phase
    healing().stopTimer3();
    EXPECT_FALSE(running("Timer3"));
    // The timer is stopped, yet the handler is called once more, as a late tick would do. The note
    // has to stay in the phase it was frozen in, here hidden, while the period and the display
    // count on.
    healing().timer3();
    EXPECT_FALSE(shown("ImgNote(0)"));
    EXPECT_TRUE(running("TmrDur"));
    seconds(10);
    EXPECT_EQ(label("LblSoundS")->text(), "10");
}

} // namespace
} // namespace sonavel::uitest
