// sonavel-cli convert with MIDI and KAR songs: rendered in tune through the sound font at the
// target's offset, named as MP3s, and a broken font refused with its name.
#include "support/AudioFixtures.h"
#include "support/MidiFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace sonavel::cli {
namespace {

namespace fs = std::filesystem;
using testsupport::ProcessOutput;
using testsupport::TempDir;

ProcessOutput cli(std::vector<std::string> args) {
    args.insert(args.begin(), SONAVEL_CLI_PATH);
    return testsupport::runProgram(args);
}

// Channel 0 of an MP3 from `fromSecond` on, for `seconds`.
std::vector<float> decodedLeft(const std::string& path, double fromSecond, double seconds) {
    // The struct must be zeroed before a file is opened for reading; sf_open then fills in the
    // rate and the channels used below.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    sf_seek(file, static_cast<sf_count_t>(fromSecond * info.samplerate), SEEK_SET);
    // Samples are interleaved, so the buffer holds frames times channels; for 2 s of stereo at
    // 44100 Hz that is 176400 floats.
    std::vector<float> frames(static_cast<std::size_t>(seconds * info.samplerate) * info.channels);
    const sf_count_t got =
        sf_readf_float(file, frames.data(), static_cast<sf_count_t>(frames.size() / info.channels));
    sf_close(file);
    std::vector<float> left;
    // Goes up to the frames really read, so a file shorter than asked gives a shorter result and
    // not trailing zeros.
    for (sf_count_t i = 0; i < got; ++i)
        left.push_back(frames[static_cast<std::size_t>(i * info.channels)]);
    return left;
}

class ConvertMidiCli : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::lamePath().empty())
            GTEST_SKIP() << "lame is not installed";
        ::setenv("SONAVEL_HOME", home.path().c_str(), 1);
        // A sine font that sounds exactly 440 Hz at A4: the rendered pitch is the tuning alone.
        testsupport::writeSineSoundFont((home.path() / "chorium.SF2").string());
        // Key 69 is A4, so with this font an untuned rendering would sound at 440 Hz.
        testsupport::sustainedNoteSong(69, 4.0).save(songs.file("tune.kar"));
    }
    void TearDown() override { ::unsetenv("SONAVEL_HOME"); }
    TempDir home;
    TempDir songs;
};

TEST_F(ConvertMidiCli, RendersTheSongAtTheTargetsTuningIntoAnMp3) {
    struct Case {
        const char* target;
        double semitones;
    };
    // The offsets give A4 at 440 * 2^(-0.32/12), about 431.9 Hz, for target 432, and at about
    // 444.1 Hz for target 528. The second target is thus not the pitch of A4 itself.
    for (const Case c : {Case{"432", -0.32}, Case{"528", 0.16}}) {
        TempDir out;
        const ProcessOutput output =
            cli({"convert", "--target", c.target, "--out", out.path().string(), songs.file("tune.kar")});
        ASSERT_EQ(output.exitCode, 0) << output.err;
        const fs::path result = out.path() / (std::string(c.target) + " Hz-tune.mp3");
        ASSERT_TRUE(fs::exists(result)) << output.out;
        // Takes 2 s from the middle of the 4 s note, clear of its start and end. At 44100 Hz that
        // is 88200 samples, a little above the bound below.
        const std::vector<float> left = decodedLeft(result.string(), 1.0, 2.0);
        ASSERT_GT(left.size(), 80000u);
        const double expected = 440.0 * std::pow(2.0, c.semitones / 12.0);
        EXPECT_NEAR(testsupport::measurePeakHz(left, 44100.0, expected), expected, 0.3) << c.target;
    }
}

TEST_F(ConvertMidiCli, ABrokenSoundFontIsNamedAndNothingIsWritten) {
    // Replaces the good font that SetUp wrote, under the same name.
    testsupport::writeBytes((home.path() / "chorium.SF2").string(), testsupport::randomBytes(4096, 7));
    TempDir out;
    const ProcessOutput output =
        cli({"convert", "--target", "432", "--out", out.path().string(), songs.file("tune.kar")});
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_NE(output.err.find("chorium.SF2 could not be loaded"), std::string::npos) << output.err;
    EXPECT_TRUE(fs::is_empty(out.path()));
}

} // namespace
} // namespace sonavel::cli
