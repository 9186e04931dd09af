/*
 * Runs GetPitch against a scripted engine, so what it returns can be checked together with the
 * engine calls it makes. Each test sets the script's fields first: the open result, the error
 * code, the block count and the spectrum for each block. It then calls GetPitch and compares the
 * result with the recorded call list. Spectra built from a chord at a known tuning flow through
 * the source into the pitch search, and the answer is judged by the verdict for its whole hertz.
 * Files on disk matter just for existing, since the scripted engine never opens them.
 */
#include "core/tuning/ReferencePitch.h"
#include "core/tuning/AnalysisSource.h"
#include "core/tuning/CandidateSearch.h"
#include "core/tuning/TuningVerdict.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace sonavel::core {
namespace {

using testsupport::TempDir;

// A spectrum as a windowed transform of a chord tuned to A4 = `reference` would show it.
std::vector<float> chordMagnitudes(double reference, float sampleRate, float level) {
    std::vector<float> magnitudes(16384, 0.0f);
    // One element is the sample rate over 32768 wide, about 1.346 Hz at 44100, and the 16384
    // elements reach up to half the sample rate.
    const double hzPerElement = sampleRate / 32768.0;
    for (int semitones : {-24, -20, -17, -12, -8, -5, 0, 4, 7, 12}) {
        const double position = reference * std::pow(2.0, semitones / 12.0) / hzPerElement;
        const auto centre = static_cast<int>(std::lround(position));
        // Each note becomes a triangle two elements wide on either side of its exact, unrounded
        // position. For 440 Hz at 44100 the position is about 326.94, so elements 325 to 328 get
        // weights near 0.03, 0.53, 0.97 and 0.47, while 329 is over two away and gets nothing. The
        // fraction carries the tuning: rounding it off would blur nearby references together.
        for (int b = centre - 2; b <= centre + 2; ++b) {
            const double distance = std::abs(b - position);
            if (distance < 2.0) {
                magnitudes[static_cast<std::size_t>(b)] += static_cast<float>(level * (1.0 - distance / 2.0));
            }
        }
    }
    return magnitudes;
}

// Scripted engine: records the calls and hands out block spectra from a function of the block index.
class ScriptedSource : public AnalysisSource {
public:
    engine::Handle openResult = 17;
    int errorCode = 0;
    bool infoOk = true;
    engine::ChannelInfo info{44100, 2, 0x200100, 16};
    int availableBlocks = 0;
    std::int64_t endValue = 0;
    // Raising this moves the byte limit without altering the audio, because secondsToBytes ignores
    // the seconds it is asked for, apart from recording them.
    double reportedSeconds = 100.0; // what the byte limit is computed from
    std::function<std::vector<float>(int block)> blockSpectrum = [](int) {
        return std::vector<float>(16384, 0.0f);
    };

    std::vector<std::string> calls;
    // Block reads are counted here and left out of calls, so the expected call lists stay short
    // however many blocks are read.
    int blocksHandedOut = 0;

    // 32768 frames of four-byte samples per channel, which is 262144 bytes for the default stereo
    // info.
    std::int64_t bytesPerBlock() const { return 32768LL * info.chans * 4; }

    engine::Handle openStream(const std::string&) override {
        calls.push_back("open");
        return openResult;
    }
    int lastError() const override { return errorCode; }
    bool channelInfo(engine::Handle stream, engine::ChannelInfo& out) override {
        calls.push_back("info " + std::to_string(stream));
        out = info;
        return infoOk;
    }
    std::int64_t secondsToBytes(engine::Handle, double seconds) override {
        calls.push_back("limit " + std::to_string(seconds));
        return static_cast<std::int64_t>(reportedSeconds * info.freq) * info.chans * 4;
    }
    std::int64_t nextBlockSpectrum(engine::Handle, float* magnitudes) override {
        // Once the blocks run out, every further call returns endValue and leaves the buffer
        // untouched. Zero and -1 let a test tell a normal end from an error.
        if (blocksHandedOut >= availableBlocks) {
            return endValue;
        }
        const std::vector<float> block = blockSpectrum(blocksHandedOut++);
        std::copy(block.begin(), block.end(), magnitudes);
        return bytesPerBlock();
    }
    void freeStream(engine::Handle stream) override { calls.push_back("free " + std::to_string(stream)); }
};

class ReferencePitchScripted : public ::testing::Test {
protected:
    // Three bytes are enough: the file has to exist to get past the path check, and its content is
    // never decoded here.
    void SetUp() override { testsupport::writeBytes(m_path, {1, 2, 3}); }
    // Must stay declared before m_path, whose initializer asks it for a file name.
    TempDir m_dir;
    std::string m_path = m_dir.file("song.wav");
    ScriptedSource m_source;
};

TEST_F(ReferencePitchScripted, MissingFileOrFolderFailsWith53AndThePath) {
    // A folder and an empty path count as missing too, and the message repeats the path exactly as
    // it was given.
    for (const std::string& path : {m_dir.file("absent.mp3"), m_dir.path().string(), std::string()}) {
        const PitchResult result = GetPitch(m_source, path);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.errorNumber(), 53);
        EXPECT_EQ(result.message(), "Source audio file was not found. " + path);
    }
    // The path is rejected before the engine is touched, so not even an open is recorded.
    EXPECT_TRUE(m_source.calls.empty());
}

TEST_F(ReferencePitchScripted, StreamFailureCarriesTheEngineCode) {
    m_source.openResult = 0;
    m_source.errorCode = 41;
    const PitchResult result = GetPitch(m_source, m_path);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.errorNumber(), -2147221502);
    EXPECT_EQ(result.message(), "BASS_StreamCreateFile bass.dll error 41");
    // With a zero handle there is no stream to free, so the open is the sole call.
    EXPECT_EQ(m_source.calls, std::vector<std::string>{"open"});
}

TEST_F(ReferencePitchScripted, InfoFailureCarriesTheEngineCodeAndFreesTheStream) {
    m_source.infoOk = false;
    m_source.errorCode = 5;
    const PitchResult result = GetPitch(m_source, m_path);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.errorNumber(), -2147221501);
    EXPECT_EQ(result.message(), "BASS_ChannelGetInfo bass.dll error 5");
    // The stream was already open when the info call failed, so it has to be freed on this path as
    // well.
    EXPECT_EQ(m_source.calls, (std::vector<std::string>{"open", "info 17", "free 17"}));
}

TEST_F(ReferencePitchScripted, NothingReadableGives440) {
    // An end of data and a read error before the first block are treated alike: a successful
    // result with the caption 440, no blocks counted and the stream freed.
    for (std::int64_t end : {0, -1}) {
        ScriptedSource source;
        source.endValue = end;
        const PitchResult result = GetPitch(source, m_path);
        ASSERT_TRUE(result.ok());
        EXPECT_EQ(result.caption(), "440");
        EXPECT_EQ(result.blocksRead(), 0);
        EXPECT_EQ(source.calls.back(), "free 17");
    }
}

TEST_F(ReferencePitchScripted, ChordSpectraGiveTheirVerdicts) {
    for (const double tuning : {432.0, 440.0}) {
        ScriptedSource source;
        source.availableBlocks = 4;
        source.blockSpectrum = [&](int) { return chordMagnitudes(tuning, 44100.0f, 1.0f); };
        const PitchResult result = GetPitch(source, m_path);
        ASSERT_TRUE(result.ok());
        // The verdict is taken from the caption, so this also checks that the caption parses back
        // to a number; one that does not becomes 0.
        const long long whole = wholeHertzFromCaption(result.caption()).value_or(0);
        EXPECT_EQ(verdictForWholeHertz(whole), tuning == 432.0 ? TuningVerdict::A432 : TuningVerdict::A440)
            << result.bestReference();
        // The whole sequence is compared, which pins the order as well as the request for 100
        // seconds.
        EXPECT_EQ(source.calls,
                  (std::vector<std::string>{"open", "info 17", "limit " + std::to_string(100.0), "free 17"}));
    }
}

// The first 135 blocks (100.3 s at 44.1 kHz) hold a chord at 432; everything after them a far
// louder chord at 440 that would win if it were read.
TEST_F(ReferencePitchScripted, NothingPastTheBlockThatCrosses100SecondsIsRead) {
    const auto song = [](int block) {
        return block < 135 ? chordMagnitudes(432.0, 44100.0f, 1.0f)
                           : chordMagnitudes(440.0, 44100.0f, 1000.0f);
    };
    // The limit is 100 * 44100 * 8 = 35280000 bytes. 134 blocks give 35127296, still short, and
    // the 135th brings 35389440, so reading stops there with 165 blocks left over.
    m_source.availableBlocks = 300;
    m_source.blockSpectrum = song;
    const PitchResult result = GetPitch(m_source, m_path);
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.blocksRead(), 135);
    EXPECT_EQ(m_source.blocksHandedOut, 135);
    EXPECT_EQ(verdictForWholeHertz(std::floor(result.bestReference())), TuningVerdict::A432);

    ScriptedSource longer; // the same song measured over 120 s: the later part changes the answer
    longer.availableBlocks = 300;
    longer.blockSpectrum = song;
    // The limit grows to 42336000 bytes, which takes 162 blocks. The last 27 are the chord at 440,
    // a thousand times louder, and they outweigh the first 135.
    longer.reportedSeconds = 120.0;
    const PitchResult changed = GetPitch(longer, m_path);
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(verdictForWholeHertz(std::floor(changed.bestReference())), TuningVerdict::A440);
}

} // namespace
} // namespace sonavel::core
