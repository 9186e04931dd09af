// The archive mixdown: tracks at their slider volumes, only the first three, header sizes that
// state what was written, and the file-level mixdown that leaves nothing behind on failure.
#include "core/archive/ArchiveMixdown.h"
#include "core/archive/ArchiveTrackSet.h"
#include "core/archive/ArchiveUnpacker.h"
#include "support/ArchiveFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>

using namespace sonavel;
using namespace sonavel::testsupport;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads four bytes, lowest first, without a range check, so at + 3 must lie inside b. The top byte
// is cast before its shift because a value of 128 or more would otherwise run into the sign bit of
// an int.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Peak amplitude of the `hz` component of the left channel of 16-bit stereo PCM data.
double amplitudeAt(const std::vector<std::uint8_t>& wav, double hz) {
    // The header takes 44 bytes and a stereo frame 4. The file must hold more than 4410 frames,
    // since the unsigned subtraction two lines below would otherwise wrap to a huge number.
    const std::size_t frames = (wav.size() - 44) / 4;
    const std::size_t from = 4410; // past the start
    // Measures at most one second, over which a tone of whole hertz completes full cycles and the
    // other tones of the mix cancel out. A file of 0.5 s leaves 22050 - 4410 = 17640 frames, or
    // 0.4 s, in which 1100 Hz still makes exactly 440 cycles.
    const std::size_t count = std::min<std::size_t>(frames - from, 44100);
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        // Points at the low byte of a left sample; the right one sits two bytes further on and is
        // not read. The cast below brings back the sign.
        const std::size_t at = 44 + (from + i) * 4;
        const auto sample = static_cast<std::int16_t>(wav[at] | (wav[at + 1] << 8));
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / 44100.0;
        re += sample / 32768.0 * std::cos(phase);
        im += sample / 32768.0 * std::sin(phase);
    }
    // Over full cycles, a sine of amplitude A adds up to a vector of length A * count / 2 whatever
    // its phase, hence the factor 2 / count.
    return 2.0 * std::hypot(re, im) / static_cast<double>(count);
}

// Holds the paths and the engine for the mix tests. dir comes first because the paths are built
// from it, and it is therefore destroyed last, after the engine.
struct ArchiveMixdown : ::testing::Test {
    TempDir dir;
    std::string tmpk = dir.file("TMPK");
    std::string wav = dir.file("LiveTrack.wav");
    engine::Engine engine;

    // A failed ASSERT returns from this helper only, so the calling test carries on and meets the
    // missing tracks in its own checks.
    void unpack(const std::vector<ZipMember>& members) {
        const std::string archive = dir.file("song.KZB");
        ASSERT_TRUE(writeZip(archive, members));
        ASSERT_TRUE(core::unpackArchive(archive, tmpk).ok());
    }
};

} // namespace

TEST_F(ArchiveMixdown, SliderVolumesGiveSilentHalfAndAlmostFullTracksAndHeaderSizesMatch) {
    // Three frequencies let the gain of each track be measured separately in the one mixed file.
    unpack({wavMember("A.wav", sine(300.0, 1.5, 44100, 2, 0.3f)),
            wavMember("B.wav", sine(1000.0, 1.5, 44100, 2, 0.3f)),
            wavMember("C.wav", sine(2500.0, 1.5, 44100, 1, 0.3f))});
    const auto result = core::mixdownArchiveFolder(engine, tmpk, {127, 64, 1}, wav);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.tracks, 3);
    const auto bytes = readAll(wav);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes.size(), 44u + static_cast<std::size_t>(result.dataBytes));
    // The RIFF size leaves out the first 8 bytes of the file, and the data size leaves out the
    // whole header of 44.
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8) << "RIFF size";
    EXPECT_EQ(le32(bytes, 40), bytes.size() - 44) << "data size";
    EXPECT_EQ(result.dataBytes, 66150 * 4) << "1.5 s of 16-bit stereo";
    struct Track {
        double hz;
        double gain; // (127 - slider) / 127
    };
    // The slider runs backwards, so 127 is silent. The expected peaks are 0, 0.3 * 63 / 127 =
    // 0.149 and 0.3 * 126 / 127 = 0.298, and the mono track C keeps its full level in the left
    // channel.
    for (const Track t : {Track{300.0, 0.0}, Track{1000.0, 63.0 / 127.0}, Track{2500.0, 126.0 / 127.0}})
        EXPECT_NEAR(amplitudeAt(bytes, t.hz), 0.3 * t.gain, 0.005) << t.hz << " Hz";
    EXPECT_TRUE(fs::exists(tmpk + "/A.wav")) << "the folder's tracks are the caller's";
    EXPECT_EQ(engine.channelCount(), 0u) << "every channel of the mix is freed";
}

TEST_F(ArchiveMixdown, ALongMixStopsAfterTheBlockPastTheLimitWithMatchingHeaderSizes) {
    unpack({wavMember("A.wav", sine(300.0, 2.0, 44100, 2, 0.3f))});
    // The track would give 2 * 44100 * 4 = 352800 bytes, well past this limit. If the blocks of
    // 20000 bytes come full, the fifth reaches exactly 100000, which does not exceed the limit, so
    // a sixth brings the total to 120000.
    constexpr std::int64_t kLimit = 100000; // the real limit is 41807079 bytes, about 237 s
    std::vector<std::int64_t> seen;
    const auto result = core::mixdownArchiveFolder(
        engine, tmpk, {1, 1, 1}, wav,
        [&](std::int64_t bytes) {
            seen.push_back(bytes);
            return true;
        },
        kLimit);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_GT(result.dataBytes, kLimit);
    EXPECT_LE(result.dataBytes, kLimit + core::kMixdownBlockBytes);
    const auto bytes = readAll(wav);
    EXPECT_EQ(le32(bytes, 40), static_cast<std::uint32_t>(result.dataBytes));
    EXPECT_EQ(bytes.size(), 44u + static_cast<std::size_t>(result.dataBytes));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), core::kMixdownBlockBytes) << "progress after every block of 20000 bytes";
    // The block that passes the limit is written but no longer reported to the callback.
    EXPECT_LE(seen.back(), kLimit);
}

TEST_F(ArchiveMixdown, OnlyTheFirstThreeAudioMembersAreMixed) {
    // The mixed case of the names matters: the order ignores case, so c.wav is third. In byte
    // order B and D would come before a and c, and the 1100 Hz tone would be missing.
    unpack({wavMember("a.wav", sine(300.0, 0.5, 44100, 2, 0.2f)),
            wavMember("B.wav", sine(700.0, 0.5, 44100, 2, 0.2f)),
            wavMember("c.wav", sine(1100.0, 0.5, 44100, 2, 0.2f)),
            wavMember("D.wav", sine(1900.0, 0.5, 44100, 2, 0.2f)),
            textMember("LIRICA.LRC", kSongArchiveLyrics), textMember("song.txt", kSongArchiveInfo)});
    const auto result = core::mixdownArchiveFolder(engine, tmpk, {1, 1, 1}, wav);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.tracks, 3);
    const auto bytes = readAll(wav);
    EXPECT_GT(amplitudeAt(bytes, 1100.0), 0.15);
    EXPECT_LT(amplitudeAt(bytes, 1900.0), 0.005) << "the fourth member is no track";
}

TEST_F(ArchiveMixdown, LoadedSlidersSilenceTheLyricTrackOfAThreeTrackSong) {
    struct Case {
        int tracks;
        std::array<int, 3> sliders;
    };
    // Slider 27 gives a gain of 100 / 127 and 127 gives silence, so only the last of three tracks
    // starts muted.
    for (const Case c : {Case{1, {27, 27, 27}}, Case{2, {27, 27, 27}}, Case{3, {27, 27, 127}}})
        EXPECT_EQ(core::loadedTrackSliders(c.tracks), c.sliders) << c.tracks;
}

TEST_F(ArchiveMixdown, AWholeArchiveMixesInAPrivateFolderAndFailuresLeaveNothing) {
    const std::string archive = writeSongArchive(dir.path().string(), "song");
    ASSERT_FALSE(archive.empty());
    const std::string out = dir.file("out.wav");
    // Without sliders the mix uses the loaded defaults, which puts the 300 Hz tone at 0.3 * 100 /
    // 127 = 0.236.
    const auto result = core::mixdownArchiveFile(engine, archive, std::nullopt, out);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.tracks, 3);
    const auto bytes = readAll(out);
    EXPECT_EQ(le32(bytes, 40), bytes.size() - 44);
    EXPECT_NEAR(amplitudeAt(bytes, 300.0), 0.3 * 100.0 / 127.0, 0.01) << "slider 27";

    struct Bad {
        std::vector<ZipMember> members;
        const char* why;
    };
    // The second archive does have a member with an audio name, but the true flag makes it a
    // symbolic link, which is not unpacked, so no track remains.
    for (const Bad& bad : {Bad{{textMember("LIRICA.LRC", "x"), textMember("bad.txt", "y")}, "no audio track"},
                           Bad{{{"a.wav", {}, true}}, "only a symbolic link"}}) {
        const std::string broken = dir.file("bad.KZB");
        ASSERT_TRUE(writeZip(broken, bad.members));
        const std::string target = dir.file("bad.wav");
        const auto failed = core::mixdownArchiveFile(engine, broken, std::nullopt, target);
        EXPECT_FALSE(failed.ok) << bad.why;
        EXPECT_FALSE(failed.message.empty()) << bad.why;
        EXPECT_FALSE(fs::exists(target)) << bad.why;
        // The neighbouring .part file is checked too, so that a failed mix cannot leave partial
        // output under another name.
        EXPECT_FALSE(fs::exists(target + ".part")) << bad.why;
    }
    writeBytes(dir.file("garbage.KZB"), randomBytes(300, 7));
    const auto garbage =
        core::mixdownArchiveFile(engine, dir.file("garbage.KZB"), std::nullopt, dir.file("g.wav"));
    EXPECT_FALSE(garbage.ok);
    EXPECT_FALSE(fs::exists(dir.file("g.wav")));
}

TEST(ArchiveTrackSet, TrackSlidersGiveTheirVolumes) {
    struct Case {
        int slider;
        float gain;
    };
    // The gain is (127 - slider) / 127. Slider 200 would come out negative and is held at 0.
    for (const Case c : {Case{1, 126.0f / 127.0f}, Case{27, 100.0f / 127.0f}, Case{64, 63.0f / 127.0f},
                         Case{127, 0.0f}, Case{200, 0.0f}})
        EXPECT_FLOAT_EQ(core::trackSliderGain(c.slider), c.gain) << c.slider;
}

TEST(ArchiveTrackSet, AMemberTheEngineCannotOpenKeepsItsPlaceWithHandleZero) {
    const TempDir dir;
    const std::string tmpk = dir.file("TMPK");
    fs::create_directories(tmpk);
    writeWav(tmpk + "/A.wav", sine(440.0, 0.2, 44100, 2));
    // Four bytes are too little to play, so the engine gives no handle for this file.
    writeBytes(tmpk + "/B.MID", {'M', 'T', 'h', 'd'});
    writeWav(tmpk + "/C.wav", sine(440.0, 0.2, 44100, 2));
    writeBytes(tmpk + "/a.lrc", {'x'}); // a lower-case ".lrc" is listed first, as a track
    engine::Engine engine;
    auto set = core::buildArchiveTracks(engine, tmpk, core::ArchiveMixUse::Decode);
    EXPECT_NE(set.mixer, 0u);
    // Four files compete for three places. a.lrc takes the first, so C.wav drops out, while the
    // unplayable B.MID keeps its place and names and tracks still match by index.
    EXPECT_EQ(set.names, (std::vector<std::string>{"a.lrc", "A.wav", "B.MID"}));
    EXPECT_EQ(set.tracks[0], 0u);
    EXPECT_NE(set.tracks[1], 0u);
    EXPECT_EQ(set.tracks[2], 0u);
    // Must cope with the zero handles in places 0 and 2, and must release the mixer as well, or
    // the count would not return to 0.
    core::freeArchiveTracks(engine, set);
    EXPECT_EQ(engine.channelCount(), 0u);
}
