/*
 * Presses the target and reference buttons and checks what they write into the shared tuning
 * choice, the labels and the song's pitch effect. A target press sets the pitch offset and target
 * index unless audio is busy. A reference press sets the fine tune and reference text, then
 * branches on the ending of the current song path: wav and mp3 change the pitch offset, other
 * endings send the fine tune to channels. The fixture replaces the sender with one that records,
 * so those sends can be counted.
 */
#include "ui/support/WindowTest.h"

#include "core/healing/InfoTexts.h"
#include "ui/tuning/TargetController.h"
#include "ui/widgets/SonaButton.h"

#include <QLabel>

#include <cstring>

namespace sonavel::uitest {
namespace {

const QColor kLightCyan(192, 255, 255);

class TargetControllerTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(startShell());
        // The sender is installed after the shell has started, since the controller comes from the
        // window. The handle is ignored; channel and value are enough for the checks.
        targets().setFineTuneSender(
            [this](engine::Handle, int channel, int value) { fineTunes.emplace_back(channel, value); });
    }
    ui::TargetController& targets() { return *window().controller<ui::TargetController>(); }
    ui::SonaButton* target(int i) {
        return window().control<ui::SonaButton>("CmdSolf(" + std::to_string(i) + ")");
    }
    QString freqLabel() { return window().control<QLabel>("LblFreq")->text(); }
    bool allLightCyan() {
        for (int i = 0; i < 10; ++i) {
            // The colour is optional, and an empty optional differs from any colour. A button
            // still on its default face therefore makes this return false.
            if (target(i)->backColour() != kLightCyan)
                return false;
        }
        return true;
    }
    // Grows with each send and is not emptied by a press, so a test that counts sends has to clear
    // it first.
    std::vector<std::pair<int, int>> fineTunes;
};

TEST_F(TargetControllerTest, FirstButtonWearsTheDefaultFaceAndOnly285HasATooltip) {
    EXPECT_FALSE(target(0)->backColour().has_value());
    EXPECT_EQ(target(1)->toolTip().toStdString(), core::infoText(2));
    EXPECT_FALSE(target(1)->toolTip().isEmpty());
    for (int i : {0, 2, 9})
        EXPECT_TRUE(target(i)->toolTip().isEmpty()) << i;
}

TEST_F(TargetControllerTest, PressesChooseTheTargetUnlessAudioIsBusy) {
    // The offsets are compared exactly, without a tolerance. Index 4 comes last on purpose of the
    // busy part below, which expects its offset, index and label to be still in place.
    const std::tuple<int, double, const char*> rows[] = {
        {2, 0.17, "396 Hertz"}, {7, 0.02, "741 Hertz"}, {0, -0.06, "174 Hertz"}, {4, -0.32, "432 Hertz"}};
    for (const auto& [i, offset, text] : rows) {
        target(i)->click();
        EXPECT_EQ(tuningChoice().SelectedPitchOffset, offset) << i;
        EXPECT_EQ(tuningChoice().SelectedTargetIndex, i);
        EXPECT_EQ(freqLabel(), QString::fromLatin1(text));
        EXPECT_TRUE(window().control("LblFreq")->isVisible());
        EXPECT_TRUE(allLightCyan());
    }

    songRecord().AudioBusy = true;
    // One button gets another colour first; otherwise all would be light cyan already and the
    // repaint could not be seen.
    target(8)->setBackColour(QColor(0, 192, 192));
    target(8)->click();
    EXPECT_EQ(tuningChoice().SelectedPitchOffset, -0.32);
    EXPECT_EQ(tuningChoice().SelectedTargetIndex, 4);
    EXPECT_EQ(freqLabel(), QStringLiteral("432 Hertz"));
    EXPECT_TRUE(allLightCyan()) << "the buttons repaint even while busy";
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TargetControllerTest, ReferenceButtonsTakeTheBranchOfTheFileEnding) {
    struct Case {
        const char* path;
        bool audio;
    };
    // The ending is matched without regard to case, so "song.MP3" counts as audio. An unrelated
    // ending and an empty path both go the same way as .kar and .mid.
    const Case cases[] = {{"/m/song.wav", true},  {"/m/song.MP3", true},  {"/m/song.kar", false},
                          {"/m/song.mid", false}, {"/m/song.txt", false}, {"", false}};
    for (const auto& c : cases) {
        // Everything is reset on each pass to values that differ from the expected ones. Otherwise
        // the second audio path would find -0.32 left over from the first and pass without any
        // work being done.
        fineTunes.clear();
        songRecord().CurrentSongPath = c.path;
        tuningChoice().SelectedPitchOffset = 0.48;
        tuningChoice().SelectedTargetIndex = 1;
        window().control<ui::SonaButton>("Cmd_432M(0)")->click();
        EXPECT_EQ(tuningChoice().MidiFineTune, 5632) << c.path;
        EXPECT_EQ(tuningChoice().ReferenceTuningText, "432");
        EXPECT_FALSE(window().control("Img432(0)")->isHidden());
        EXPECT_TRUE(window().control("Img432(1)")->isHidden());
        EXPECT_EQ(tuningChoice().SelectedTargetIndex, 1) << "reference buttons leave the target alone";
        if (c.audio) {
            EXPECT_EQ(tuningChoice().SelectedPitchOffset, -0.32) << c.path;
            EXPECT_TRUE(fineTunes.empty()) << c.path;
        } else {
            EXPECT_EQ(tuningChoice().SelectedPitchOffset, 0.48) << c.path;
            // Sixteen channels less channel 9, which is the percussion channel in General MIDI
            // when counting from zero.
            ASSERT_EQ(fineTunes.size(), 15u) << c.path;
            for (const auto& [channel, value] : fineTunes) {
                EXPECT_NE(channel, 9);
                EXPECT_EQ(value, 5632);
            }
        }
    }
    // The loop ended on an empty path, so an audio path is needed again for the presses below to
    // change the pitch offset.
    songRecord().CurrentSongPath = "/m/song.wav";
    window().control<ui::SonaButton>("Cmd_432M(2)")->click();
    EXPECT_EQ(tuningChoice().MidiFineTune, 9472);
    EXPECT_EQ(tuningChoice().ReferenceTuningText, "528");
    EXPECT_EQ(tuningChoice().SelectedPitchOffset, 0.16);
    EXPECT_TRUE(window().control("Img432(0)")->isHidden());
    window().control<ui::SonaButton>("Cmd_432M(1)")->click();
    // 8192 goes with offset 0.0. The other two lie around it in proportion: 5632 is 2560 below for
    // -0.32, and 9472 is 1280 above for 0.16.
    EXPECT_EQ(tuningChoice().MidiFineTune, 8192);
    EXPECT_EQ(tuningChoice().SelectedPitchOffset, 0.0);
}

TEST_F(TargetControllerTest, ReferenceRetunesThePlayingStreamWithOneEffect) {
    engine::Engine& e = shell().engine();
    // A stream of zeros is enough here, because the test reads the effect's parameters and not its
    // sound.
    const engine::Handle stream =
        e.streamCreate(44100, 2, engine::flags::kDecode, [](void* buf, std::uint32_t n) {
            std::memset(buf, 0, n);
            return n;
        });
    ASSERT_NE(stream, 0u);
    // The song record is where the press finds the stream to retune.
    songRecord().PlaybackHandle = stream;
    songRecord().CurrentSongPath = "/m/song.wav";

    window().control<ui::SonaButton>("Cmd_432M(0)")->click();
    const engine::FxHandle fx = songRecord().PitchFxHandle;
    ASSERT_TRUE(fx);
    engine::PitchShiftParams p;
    ASSERT_TRUE(e.fxGetParameters(fx, p));
    EXPECT_EQ(p.semitones, -0.32f);
    EXPECT_EQ(p.fftSize, 2048);
    EXPECT_EQ(p.oversampling, 16);
    EXPECT_EQ(p.channels, -1);

    window().control<ui::SonaButton>("Cmd_432M(2)")->click();
    // Reading through the handle from the first press shows that the existing effect was changed
    // in place.
    ASSERT_TRUE(e.fxGetParameters(fx, p));
    EXPECT_EQ(p.semitones, 0.16f);
    window().control<ui::SonaButton>("Cmd_432M(0)")->click();
    EXPECT_TRUE(songRecord().PitchFxHandle == fx)
        << "a second press retunes, it does not stack a second shift";
    e.channelFree(stream);
}

TEST_F(TargetControllerTest, DefaultToneSetsOnlyItsFlag) {
    // A value other than zero, so that an offset reset by the press would be noticed.
    tuningChoice().SelectedPitchOffset = 0.44;
    window().control<ui::SonaButton>("Cmd_Default")->click();
    EXPECT_TRUE(tuningChoice().DefaultToneFlag);
    EXPECT_EQ(tuningChoice().SelectedPitchOffset, 0.44);
}

} // namespace
} // namespace sonavel::uitest
