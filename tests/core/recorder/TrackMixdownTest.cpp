// The mixdown of backing and voice: sample-exact sums, the longest track's length, clipping,
// mono and other-rate tracks, a missing track, the header's sizes and a failed write.
#include "core/recorder/TrackMixdown.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace sonavel::core {
namespace {

using testsupport::Signal;

struct Mixed {
    int rate = 0, channels = 0;
    std::vector<float> samples;
};

// Samples come back interleaved, so frame f of channel c sits at index f * channels + c. A file
// that can't be opened gives a rate of 0 and no samples, which callers must catch before they
// index into the vector.
Mixed readMix(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    Mixed m;
    if (!f)
        return m;
    m.rate = info.samplerate;
    m.channels = info.channels;
    m.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, m.samples.data(), info.frames);
    sf_close(f);
    return m;
}

// The four bytes start as zero, so a missing or too short file gives zeros instead of garbage. The
// top byte is widened to unsigned before the shift, because shifting an int by 24 could reach its
// sign bit.
std::uint32_t le32At(const std::string& path, std::streamoff at) {
    std::ifstream in(path, std::ios::binary);
    in.seekg(at);
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char*>(b), 4);
    return b[0] | (b[1] << 8) | (b[2] << 16) | (std::uint32_t(b[3]) << 24);
}

// Both channels hold one level for the whole signal, so the expected mix at a frame is plain
// addition. The frame count is seconds * rate cut to an integer: 0.25 s at 44100 Hz is 11025
// frames.
Signal constant(float left, float right, double seconds, int rate = 44100) {
    return testsupport::generated(rate, 2, std::int64_t(seconds * rate),
                                  [=](std::int64_t, int c) { return c == 0 ? left : right; });
}

struct MixCase {
    const char* name;
    Signal backing;
    Signal voice;
    std::size_t frames; // of the mix
    float left, right;  // mix at frame 100
    float tailLeft;     // mix at the last frame
};

TEST(TrackMixdown, MixesTwoTracksSampleBySample) {
    // In the clipped case 0.8 + 0.8 = 1.6 has to come out as 1.0. The 22050 Hz voice lasts one
    // second, so it must fill 44100 frames of the mix although its own file has 22050. Its backing
    // is silent, which leaves the voice's levels unchanged.
    const std::vector<MixCase> cases = {
        {"equal lengths", constant(0.25f, -0.25f, 1.0), constant(0.125f, 0.5f, 1.0), 44100, 0.375f, 0.25f,
         0.375f},
        {"shorter voice", constant(0.25f, 0.25f, 1.0), constant(0.5f, 0.5f, 0.5), 44100, 0.75f, 0.75f, 0.25f},
        {"clipped sum", constant(0.8f, -0.8f, 0.5), constant(0.8f, -0.8f, 0.5), 22050, 1.0f, -1.0f, 1.0f},
        {"mono voice", constant(0.25f, 0.25f, 0.5),
         testsupport::generated(44100, 1, 22050, [](std::int64_t, int) { return 0.25f; }), 22050, 0.5f, 0.5f,
         0.5f},
        {"voice at 22050 Hz", constant(0.0f, 0.0f, 0.5), constant(0.5f, 0.25f, 1.0, 22050), 44100, 0.5f,
         0.25f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case keeps a mix left by the case before from being read as
        // this one's result.
        testsupport::TempDir dir;
        ASSERT_TRUE(testsupport::writeWav(dir.file("BackingTrack.WAV"), c.backing));
        ASSERT_TRUE(testsupport::writeWav(dir.file("vocaltrack.wav"), c.voice));
        engine::Engine engine;
        std::uint32_t reported = 0;
        const TrackMixResult r = mixTracks(engine, {dir.file("BackingTrack.WAV"), dir.file("vocaltrack.wav")},
                                           dir.file("LiveTrack.wav"), [&](std::uint32_t bytes) {
                                               // The callback gets the running total of bytes,
                                               // which has to rise with each call, starting above
                                               // zero. Returning true lets the mixing go on.
                                               EXPECT_GT(bytes, reported);
                                               reported = bytes;
                                               return true;
                                           });
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.dataBytes, reported);
        const Mixed m = readMix(dir.file("LiveTrack.wav"));
        ASSERT_EQ(m.rate, 44100);
        ASSERT_EQ(m.channels, 2);
        // The slack is two frames, since a voice at another rate has to be converted and its
        // length may not land on the exact frame.
        EXPECT_NEAR(double(m.samples.size() / 2), double(c.frames), 2.0);
        // The vector counts the samples of both channels and each takes two bytes in the 16-bit
        // file, so 44100 frames give 88200 samples and 176400 bytes.
        EXPECT_EQ(r.dataBytes, m.samples.size() * 2);
        // Offset 40 holds the data size and offset 4 the RIFF size. The latter counts the 44-byte
        // header less its first 8 bytes, hence the 36.
        EXPECT_EQ(le32At(dir.file("LiveTrack.wav"), 40), r.dataBytes);
        EXPECT_EQ(le32At(dir.file("LiveTrack.wav"), 4), r.dataBytes + 36);
        EXPECT_NEAR(m.samples[200], c.left, 1e-3);
        EXPECT_NEAR(m.samples[201], c.right, 1e-3);
        // Four samples from the end is the left sample of the next to last stereo frame. In the
        // shorter voice case only the backing still sounds there, so 0.25 is left of the earlier
        // 0.75.
        EXPECT_NEAR(m.samples[m.samples.size() - 4], c.tailLeft, 1e-3);
        EXPECT_EQ(engine.channelCount(), 0u); // the decoders are freed
    }
}

TEST(TrackMixdown, AMissingTrackGivesAMixOfTheOther) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeWav(dir.file("vocaltrack.wav"), constant(0.5f, 0.5f, 0.25)));
    engine::Engine engine;
    const TrackMixResult r =
        mixTracks(engine, {dir.file("missing.wav"), dir.file("vocaltrack.wav")}, dir.file("LiveTrack.wav"));
    ASSERT_TRUE(r.ok);
    const Mixed m = readMix(dir.file("LiveTrack.wav"));
    EXPECT_EQ(m.samples.size(), 2u * 11025u);
    EXPECT_NEAR(m.samples[10], 0.5f, 1e-3);
}

TEST(TrackMixdown, StoppedEarlyKeepsWhatWasMixedWithItsSizes) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeWav(dir.file("b.wav"), constant(0.5f, 0.5f, 2.0)));
    engine::Engine engine;
    // Returning false at the first report ends the mixing after one block, although two seconds of
    // input are waiting. Stopping is not a failure: the result stays ok and the header states just
    // that block.
    const TrackMixResult r = mixTracks(engine, {dir.file("b.wav")}, dir.file("LiveTrack.wav"),
                                       [](std::uint32_t) { return false; });
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.dataBytes, kMixdownBlockBytes);
    EXPECT_EQ(le32At(dir.file("LiveTrack.wav"), 40), kMixdownBlockBytes);
}

// A file size limit fails writes the way a full disk does (EFBIG instead of ENOSPC).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // The default action of SIGXFSZ ends the process, so it has to be ignored before the limit
        // drops. Only then does a write past the limit return an error that the mixer can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard one stays, so the destructor can raise the
        // limit again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST(TrackMixdown, AFullDiskLeavesNoMixBehind) {
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeWav(dir.file("b.wav"), constant(0.5f, 0.5f, 1.0)));
    engine::Engine engine;
    // The result lives outside the inner block so that the limit is lifted before the checks run,
    // as they may have to write output of their own.
    TrackMixResult r;
    {
        // One second of stereo mix needs 176400 bytes of data, so writing fails partway through
        // and not at the first byte. The source file is written earlier, before the limit applies.
        FileSizeLimit limit(50000);
        r = mixTracks(engine, {dir.file("b.wav")}, dir.file("LiveTrack.wav"));
    }
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("could not be written"), std::string::npos) << r.message;
    EXPECT_FALSE(std::filesystem::exists(dir.file("LiveTrack.wav")));
}

} // namespace
} // namespace sonavel::core
