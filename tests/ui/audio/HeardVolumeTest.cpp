/*
 * Measures the volume slider from the samples that reach the audio output. Each test first waits
 * until the driver's file has grown, which shows that the output is running. For each case it then
 * loads the song, moves the slider, notes the file size, plays, stops and takes the peak of what
 * was written after that size. The expected peaks rest on the fixture's sine having an amplitude
 * of 0.5.
 */
#include "support/AudioFixtures.h"
#include "support/TempDir.h"
#include "ui/audio/PlayerFixture.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QMouseEvent>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sonavel::uitest {
namespace {

// The volume slider as heard: SDL's disk driver writes every sample sent to the device
// (32-bit float stereo) into a file, so the test reads what a listener would hear.
class HeardVolumeTest : public PlayerFixture {
protected:
    void SetUp() override {
        heard = output.file("heard.raw");
        // Both variables must be set before the base SetUp, which starts the shell: SDL picks its
        // driver when audio is initialised.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", heard.c_str(), 1);
        PlayerFixture::SetUp();
    }
    void TearDown() override {
        PlayerFixture::TearDown();
        // The environment belongs to the whole process, so without this later tests would inherit
        // the disk driver.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }
    std::uintmax_t heardBytes() {
        std::error_code ec;
        const auto size = std::filesystem::file_size(heard, ec);
        // A file that does not exist yet counts as 0 bytes, so the tests can poll for the first
        // output.
        return ec ? 0 : size;
    }
    // Peak of what was written to the device from byte `from` on.
    float peakSince(std::uintmax_t from) {
        std::ifstream in(heard, std::ios::binary);
        // The offset has to fall on a 4-byte boundary, or the floats would be read out of step.
        in.seekg(static_cast<std::streamoff>(from));
        float peak = 0.0f;
        for (float s = 0.0f; in.read(reinterpret_cast<char*>(&s), sizeof s);)
            peak = std::max(peak, std::fabs(s));
        return peak;
    }

    testsupport::TempDir output;
    std::string heard;
};

TEST_F(HeardVolumeTest, SliderAt100IsSilentAndAt0PlaysAtFullVolume) {
    const std::string song = sineSong("a.wav", 440, 3);
    ASSERT_TRUE(waitUntil([&] { return heardBytes() > 0; })) << "the disk driver wrote nothing";
    // The slider runs backwards: the gain is (100 - value) / 100, so 50 gives 0.5 * 0.5 = 0.25.
    const std::pair<int, float> cases[] = {{100, 0.0f}, {0, 0.5f}, {50, 0.25f}};
    for (const auto& [value, peak] : cases) {
        SCOPED_TRACE(value);
        load(song);
        window().control<QAbstractSlider>("SldVolume")->setValue(value);
        // Taken just before Play, so the sound of the previous case stays out of the peak.
        const std::uintmax_t from = heardBytes();
        ASSERT_TRUE(press("CmdPlw"));
        runFor(600);
        ASSERT_TRUE(press("CmdStw"));
        runFor(100);
        EXPECT_NEAR(peakSince(from), peak, 0.02f);
    }
}

TEST_F(HeardVolumeTest, KnobPulledToTheTopPlaysAtFullVolumeAndToTheBottomIsSilent) {
    const std::string song = sineSong("a.wav", 440, 3);
    ASSERT_TRUE(waitUntil([&] { return heardBytes() > 0; })) << "the disk driver wrote nothing";
    auto* slider = window().control<QAbstractSlider>("SldVolume");
    const std::pair<double, float> cases[] = {{0.0, 0.5f}, {1.0, 0.0f}}; // top, bottom of the slider
    for (const auto& [where, peak] : cases) {
        SCOPED_TRACE(where);
        load(song);
        // The last pixel row is height - 1, so a slider 101 pixels high is pressed at y = 100 for
        // the bottom.
        const QPointF at(slider->width() / 2.0, where * (slider->height() - 1));
        QMouseEvent down(QEvent::MouseButtonPress, at, slider->mapToGlobal(at), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers at once, so the press and release have been handled before the file
        // size is noted.
        QApplication::sendEvent(slider, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, slider->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(slider, &up);
        const std::uintmax_t from = heardBytes();
        ASSERT_TRUE(press("CmdPlw"));
        runFor(600);
        ASSERT_TRUE(press("CmdStw"));
        runFor(100);
        EXPECT_NEAR(peakSince(from), peak, 0.02f);
    }
}

} // namespace
} // namespace sonavel::uitest
