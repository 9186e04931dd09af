// Played file streams are decoded ahead on a reader thread: what the offline output plays
// must still be the file's own samples, frame for frame, from the start, after a seek far
// beyond the start kept in memory, and across a loop point; a group seek moves several
// channels in the same mixing step; positions at any song rate are what is being heard.
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

using namespace sonavel::engine;
using sonavel::testsupport::generated;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::WavSamples;
using sonavel::testsupport::writeWav;

namespace {

constexpr int kRate = 44100;
constexpr std::size_t kGlide = 256; // the mixer's fade-in / seek glide, in frames

// A stereo song whose every sample differs from its neighbours: a mismatch of even one
// frame's offset shows.
float sampleAt(std::int64_t n, int channel) {
    return 0.4f * static_cast<float>(std::sin(0.0123 * static_cast<double>(n) + channel)) +
           0.1f * static_cast<float>(std::sin(0.00071 * static_cast<double>(n) * (channel + 1)));
}

std::string makeSong(const TempDir& dir, const std::string& name, double seconds) {
    const auto path = dir.file(name);
    EXPECT_TRUE(writeWav(path, generated(kRate, 2, static_cast<std::int64_t>(seconds * kRate), sampleAt),
                         WavSamples::Float32));
    return path;
}

// Plays `frames` frames of the offline output.
std::vector<float> play(Engine& engine, std::size_t frames) {
    std::vector<float> out(frames * 2);
    EXPECT_TRUE(engine.render(out.data(), frames));
    return out;
}

// The frames of `heard` from `from` on equal the song from frame `songFrame` on.
void expectSong(const std::vector<float>& heard, std::size_t from, std::int64_t songFrame,
                std::size_t count) {
    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < count; ++i)
        for (int c = 0; c < 2; ++c)
            if (std::fabs(heard[(from + i) * 2 + c] - sampleAt(songFrame + static_cast<std::int64_t>(i), c)) >
                1e-6f)
                ++mismatches;
    EXPECT_EQ(mismatches, 0u) << "heard from frame " << from << " against song frame " << songFrame;
}

// Where in `heard` the song's frame `songFrame` (and the frames after it) begins, searched
// from `from` on; npos when nowhere.
std::size_t findSong(const std::vector<float>& heard, std::size_t from, std::int64_t songFrame) {
    for (std::size_t at = from; (at + 64) * 2 <= heard.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < 64 && same; ++i)
            same = std::fabs(heard[(at + i) * 2] - sampleAt(songFrame + static_cast<std::int64_t>(i), 0)) <
                   1e-6f;
        if (same)
            return at;
    }
    return std::string::npos;
}

} // namespace

TEST(EngineReadAhead, PlayedFileIsHeardFrameForFrameFromTheStart) {
    const TempDir dir;
    const auto song = makeSong(dir, "song.wav", 3.0);
    Engine engine;
    ASSERT_TRUE(engine.init(0, kRate, flags::kDeviceOffline));
    const Handle h = engine.streamCreateFile(song, 0);
    ASSERT_TRUE(engine.channelPlay(h, false));
    // Far more than the start kept in memory and the ring: the reader must keep up.
    const auto heard = play(engine, 2 * kRate);
    expectSong(heard, kGlide, kGlide, 2 * kRate - kGlide);
}

TEST(EngineReadAhead, SeekFarIntoTheFileCarriesOnWithoutAGap) {
    const TempDir dir;
    const auto song = makeSong(dir, "song.wav", 4.0);
    Engine engine;
    ASSERT_TRUE(engine.init(0, kRate, flags::kDeviceOffline));
    for (const bool tempo : {false, true}) {
        SCOPED_TRACE(tempo ? "tempo stream over a decoding file stream" : "file stream");
        const Handle h =
            tempo ? engine.tempoCreate(engine.streamCreateFile(song, flags::kDecode), flags::kFreeSource)
                  : engine.streamCreateFile(song, 0);
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(engine.channelPlay(h, false));
        play(engine, kRate / 2);
        const std::int64_t target = 2 * kRate + 123;
        ASSERT_TRUE(engine.channelSetPosition(h, target * 4)); // 16-bit stereo: 4 bytes a frame
        const auto heard = play(engine, kRate);
        // What was mixed ahead before the seek plays out first; then, after the glide, the
        // song from the target on, every frame.
        const std::size_t at = findSong(heard, 0, target + kGlide);
        ASSERT_NE(at, std::string::npos) << "the song from the target was never heard";
        expectSong(heard, at, target + kGlide, heard.size() / 2 - at);
        engine.channelFree(h);
    }
}

TEST(EngineReadAhead, LoopedFileLoopsSeamlessly) {
    const TempDir dir;
    const auto song = makeSong(dir, "loop.wav", 1.0);
    Engine engine;
    ASSERT_TRUE(engine.init(0, kRate, flags::kDeviceOffline));
    const Handle h = engine.streamCreateFile(song, flags::kLoop);
    ASSERT_TRUE(engine.channelPlay(h, false));
    const auto heard = play(engine, 3 * kRate);
    // Three passes, each the whole song, back to back.
    expectSong(heard, kGlide, kGlide, kRate - kGlide);
    expectSong(heard, kRate, 0, kRate);
    expectSong(heard, 2 * kRate, 0, kRate);
}

TEST(EngineGroupSeek, AllChannelsMoveInTheSameMixingStep) {
    const TempDir dir;
    // Two stems of one song, one heard only on the left, the other only on the right.
    const auto stem = [&](const std::string& name, int side) {
        const auto path = dir.file(name);
        EXPECT_TRUE(
            writeWav(path,
                     generated(kRate, 2, 4 * kRate,
                               [side](std::int64_t n, int c) { return c == side ? sampleAt(n, c) : 0.0f; }),
                     WavSamples::Float32));
        return path;
    };
    const auto leftSong = stem("left.wav", 0);
    const auto rightSong = stem("right.wav", 1);
    Engine engine;
    ASSERT_TRUE(engine.init(0, kRate, flags::kDeviceOffline));
    const Handle left = engine.streamCreateFile(leftSong, 0);
    const Handle right =
        engine.tempoCreate(engine.streamCreateFile(rightSong, flags::kDecode), flags::kFreeSource);
    ASSERT_NE(right, 0u);
    ASSERT_TRUE(engine.channelPlay(left, false));
    ASSERT_TRUE(engine.channelPlay(right, false));
    play(engine, kRate / 3);
    const std::int64_t target = 3 * kRate;
    ASSERT_TRUE(engine.channelSetPositions({{left, target * 4}, {right, target * 4}}));
    EXPECT_EQ(engine.channelGetPosition(left), engine.channelGetPosition(right));
    const auto heard = play(engine, kRate / 2);
    // Each side is heard from the target on, both from the same output frame.
    const auto where = [&](int side) {
        for (std::size_t at = 0; (at + 64) * 2 <= heard.size(); ++at) {
            bool same = true;
            for (std::size_t i = 0; i < 64 && same; ++i)
                same = std::fabs(heard[(at + i) * 2 + side] -
                                 sampleAt(target + kGlide + static_cast<std::int64_t>(i), side)) < 1e-6f;
            if (same)
                return at;
        }
        return std::string::npos;
    };
    const std::size_t atLeft = where(0);
    ASSERT_NE(atLeft, std::string::npos);
    EXPECT_EQ(where(1), atLeft);
}

TEST(EngineGroupSeek, ABadEntryMovesNone) {
    const TempDir dir;
    const auto song = makeSong(dir, "stem.wav", 1.0);
    Engine engine;
    ASSERT_TRUE(engine.init(0, kRate, flags::kDeviceOffline));
    const Handle a = engine.streamCreateFile(song, 0);
    const Handle b = engine.streamCreateFile(song, 0);
    const Handle user = engine.streamCreate(kRate, 2, flags::kFloat, {});
    struct Case {
        const char* name;
        std::vector<ChannelPosition> targets;
        ErrorCode error;
    };
    const std::vector<Case> cases = {
        {"bad handle", {{a, 800}, {0xdeadbeef, 800}}, ErrorCode::Handle},
        {"past the end", {{a, 800}, {b, 4 * 2 * kRate}}, ErrorCode::Position},
        {"negative", {{a, 800}, {b, -8}}, ErrorCode::Position},
        {"listed twice", {{a, 800}, {a, 1600}}, ErrorCode::Position},
        {"cannot seek", {{a, 800}, {user, 0}}, ErrorCode::NotFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(engine.channelSetPositions(c.targets));
        EXPECT_EQ(engine.errorGetCode(), c.error);
        EXPECT_EQ(engine.channelGetPosition(a), 0) << "nothing moved";
        EXPECT_EQ(engine.channelGetPosition(b), 0);
    }
    int moves = 0;
    engine.channelSetSync(b, SyncType::SetPosition, 0, [&](Handle, Handle, std::uint32_t) { ++moves; });
    EXPECT_TRUE(engine.channelSetPositions({{a, 800}, {b, 1600}}));
    EXPECT_EQ(engine.channelGetPosition(a), 800);
    EXPECT_EQ(engine.channelGetPosition(b), 1600);
    EXPECT_EQ(moves, 1);
}

// The heard position is corrected for the audio queued ahead whatever the song's rate.
TEST(EnginePosition, HeardPositionAtEverySongRate) {
    const TempDir dir;
    for (const int rate : {44100, 48000, 22050, 96000}) {
        SCOPED_TRACE(rate);
        const auto song = dir.file("tone" + std::to_string(rate) + ".wav");
        ASSERT_TRUE(writeWav(song, generated(rate, 2, 2 * rate, [](std::int64_t, int) { return 0.25f; })));
        Engine engine;
        ASSERT_TRUE(engine.init(0, kRate, flags::kDeviceOffline));
        const Handle h = engine.streamCreateFile(song, 0);
        ASSERT_TRUE(engine.channelPlay(h, false));
        for (const double heard : {0.25, 0.5, 1.0}) {
            play(engine, static_cast<std::size_t>((heard - (heard > 0.25 ? heard / 2 : 0.0)) * kRate));
            const double position = engine.channelBytes2Seconds(h, engine.channelGetPosition(h));
            EXPECT_NEAR(position, heard, 0.001) << "after " << heard << " s heard";
        }
    }
}
