// Mixers: sources summed at their volumes, the end and the empty mix, seeking all sources at
// once, rates and channel counts. Played mixers are rendered offline.
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace sonavel::engine;
using sonavel::testsupport::generated;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::WavSamples;
using sonavel::testsupport::writeWav;

namespace {

// Used by stem() for the file stream. Float output keeps the levels free of 16-bit rounding, which
// the tight tolerances in these tests depend on.
constexpr std::uint32_t kStemFlags = flags::kDecode | flags::kFloat;

// A WAV of constant value `level` (or, with ramp, sample = frame / 100000).
std::string constantWav(const TempDir& dir, const std::string& name, float level, double seconds,
                        int rate = 44100, int chans = 2) {
    const auto path = dir.file(name);
    // The cast truncates, so 0.5 s at 44100 Hz gives 22050 frames. A failed write is reported with
    // EXPECT because ASSERT can't be used in a function that returns a value.
    const auto frames = static_cast<std::int64_t>(seconds * rate);
    EXPECT_TRUE(writeWav(path, generated(rate, chans, frames, [level](std::int64_t, int) { return level; }),
                         WavSamples::Float32));
    return path;
}

// Every sample tells its own frame number, so a test can read from a value where a source stands:
// frame 88200 holds about 0.0841. Dividing by a power of two keeps the quotients exact in float,
// and two summed 3 s ramps peak near 0.25, well below full scale.
std::string rampWav(const TempDir& dir, const std::string& name, double seconds) {
    const auto path = dir.file(name);
    const auto frames = static_cast<std::int64_t>(seconds * 44100);
    EXPECT_TRUE(writeWav(
        path,
        generated(44100, 2, frames, [](std::int64_t f, int) { return static_cast<float>(f) / 1048576.0f; }),
        WavSamples::Float32));
    return path;
}

// A decoding tempo stream over a decoding float file stream, as the archive player makes them.
Handle stem(Engine& engine, const std::string& path) {
    const Handle file = engine.streamCreateFile(path, kStemFlags);
    EXPECT_NE(file, 0u);
    // Only the tempo handle is returned, so callers add, seek and free that one; kFreeSource
    // leaves the file stream to it.
    const Handle tempo = engine.tempoCreate(file, flags::kDecode | flags::kFreeSource);
    EXPECT_NE(tempo, 0u);
    return tempo;
}

// Pulls a decoding float mixer to its end; returns every stereo frame.
std::vector<float> pullAll(Engine& engine, Handle mixer) {
    // Sizes here count floats, two per stereo frame, not bytes. The guard allows 10000 blocks of
    // 8192 floats, about 929 s of 44100 Hz stereo, so a mix that never ends fails the caller's
    // size check instead of hanging the test.
    std::vector<float> all;
    std::vector<float> block(8192);
    for (int guard = 0; guard < 10000; ++guard) {
        const std::int64_t got = engine.channelGetDataFloat(mixer, block.data(), 8192);
        // Both the end (0) and an error (negative) stop the loop; callers tell them apart by the
        // size and the engine's error code.
        if (got <= 0)
            break;
        all.insert(all.end(), block.begin(), block.begin() + got);
    }
    return all;
}

} // namespace

TEST(EngineMixer, SumsItsSourcesAtTheirVolumesAndEndsWithTheLongest) {
    const TempDir dir;
    struct Case {
        float volumeA;
        float volumeB;
        float expected; // 0.25 x A + 0.5 x B while both run
    };
    // The second case mutes the longer source: it still has to run and hold the mix open for its
    // full second. The third checks a fine volume step, 0.25 x 126/127 = 0.248031.
    for (const Case c : {Case{1.0f, 1.0f, 0.75f}, Case{0.0f, 1.0f, 0.5f},
                         Case{126.0f / 127.0f, 0.0f, 0.248031f}, Case{0.5f, 0.5f, 0.375f}}) {
        Engine engine;
        // A decoding mixer is pulled by the test itself, so this engine needs no init().
        const Handle mixer = engine.mixerCreate(44100, 2, flags::kDecode | flags::kFloat | flags::kMixerEnd);
        ASSERT_NE(mixer, 0u);
        const Handle a = stem(engine, constantWav(dir, "a.wav", 0.25f, 1.0));
        const Handle b = stem(engine, constantWav(dir, "b.wav", 0.5f, 0.5));
        ASSERT_TRUE(engine.mixerAddChannel(mixer, a, 0));
        ASSERT_TRUE(engine.mixerAddChannel(mixer, b, 0));
        ASSERT_TRUE(engine.channelSetAttribute(a, Attribute::Volume, c.volumeA));
        ASSERT_TRUE(engine.channelSetAttribute(b, Attribute::Volume, c.volumeB));
        const auto mix = pullAll(engine, mixer);
        ASSERT_EQ(mix.size(), 44100u * 2) << "the mix lasts as long as its longest source";
        // Frame 1000, left channel: b has 22050 frames, so both sources are still running here.
        EXPECT_NEAR(mix[1000 * 2], c.expected, 1e-4);
        // Frame 30000 lies past b's 22050 frames, and the + 1 picks the right channel, so both
        // channels get checked.
        EXPECT_NEAR(mix[30000 * 2 + 1], 0.25f * c.volumeA, 1e-4) << "after b ended only a plays";
        EXPECT_EQ(engine.channelIsActive(mixer), ActiveState::Stopped);
        // Reading after the end gives 0 rather than a negative result, with Ended as the reason.
        // The temporary vector lives until the whole statement is done, so the pointer stays valid
        // during the call.
        EXPECT_EQ(engine.channelGetDataFloat(mixer, std::vector<float>(16).data(), 16), 0);
        EXPECT_EQ(engine.errorGetCode(), ErrorCode::Ended);
    }
}

TEST(EngineMixer, AnEmptyMixPlaysSilenceStallsOrEndsByItsFlags) {
    struct Case {
        std::uint32_t flags;
        bool advances;
        ActiveState after;
    };
    // With no sources, kMixerNonStop lets the position run on through silence, no flag leaves it
    // standing without an end, and kMixerEnd finishes the mixer and fires its End sync.
    for (const Case c :
         {Case{flags::kMixerNonStop, true, ActiveState::Playing}, Case{0, false, ActiveState::Playing},
          Case{flags::kMixerEnd, false, ActiveState::Stopped}}) {
        Engine engine;
        ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
        const Handle mixer = engine.mixerCreate(44100, 2, c.flags);
        ASSERT_NE(mixer, 0u);
        std::atomic<int> ends{0};
        engine.channelSetSync(mixer, SyncType::End, 0, [&](Handle, Handle, std::uint32_t) { ++ends; });
        ASSERT_TRUE(engine.channelPlay(mixer, false));
        // One second of output is rendered and thrown away. The position limits below leave slack
        // around 1 s and 0 s because only moving or standing still matters.
        ASSERT_TRUE(engine.render(nullptr, 44100));
        const double seconds = engine.channelBytes2Seconds(mixer, engine.channelGetPosition(mixer));
        if (c.advances)
            EXPECT_GT(seconds, 0.8) << "flags " << c.flags;
        else
            EXPECT_LT(seconds, 0.01) << "flags " << c.flags;
        // Only stopped or not stopped is compared, so the stalled mixer may report any state other
        // than Stopped.
        EXPECT_EQ(engine.channelIsActive(mixer) == ActiveState::Stopped, c.after == ActiveState::Stopped)
            << "flags " << c.flags;
        EXPECT_EQ(ends.load(), c.after == ActiveState::Stopped ? 1 : 0);
    }
}

TEST(EngineMixer, PlayedMixEndsWhenAllSourcesEndAndFeedsLevelAndPosition) {
    const TempDir dir;
    Engine engine;
    ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
    // With both flags set, the end of the last source must still end the mixer; kMixerNonStop must
    // not keep it running on silence.
    const Handle mixer = engine.mixerCreate(44100, 2, flags::kMixerEnd | flags::kMixerNonStop);
    ASSERT_NE(mixer, 0u);
    for (const char* name : {"a.wav", "b.wav", "c.wav"})
        ASSERT_TRUE(engine.mixerAddChannel(mixer, stem(engine, constantWav(dir, name, 0.2f, 0.6)), 0));
    std::atomic<int> ends{0};
    engine.channelSetSync(mixer, SyncType::End, 0, [&](Handle, Handle, std::uint32_t) { ++ends; });
    ASSERT_TRUE(engine.channelPlay(mixer, false));
    // 22050 frames are 0.5 s, short of the 0.6 s sources, so the position and level below are read
    // while all three still sound.
    ASSERT_TRUE(engine.render(nullptr, 22050));
    EXPECT_NEAR(engine.channelBytes2Seconds(mixer, engine.channelGetPosition(mixer)), 0.5, 0.05);
    const std::int32_t level = engine.channelGetLevel(mixer);
    // The low 16 bits hold one channel's level on a scale of 32768, so 0.6 is about 19661.
    EXPECT_NEAR((level & 0xffff) / 32768.0, 0.6, 0.02) << "three sources of 0.2";
    // The sources have about 0.1 s left. The rest of this second runs past their end, which must
    // be reported once, not once per source or block.
    ASSERT_TRUE(engine.render(nullptr, 44100));
    EXPECT_EQ(ends.load(), 1);
    EXPECT_EQ(engine.channelIsActive(mixer), ActiveState::Stopped);
}

TEST(EngineMixer, SeekingTheMixerOrAllItsSourcesMovesThemTogether) {
    const TempDir dir;
    const auto ramp = rampWav(dir, "ramp.wav", 3.0);
    for (const bool groupSeek : {false, true}) {
        Engine engine;
        const Handle mixer = engine.mixerCreate(44100, 2, flags::kDecode | flags::kFloat | flags::kMixerEnd);
        const Handle a = stem(engine, ramp);
        const Handle b = stem(engine, ramp);
        ASSERT_TRUE(engine.mixerAddChannel(mixer, a, 0));
        ASSERT_TRUE(engine.mixerAddChannel(mixer, b, 0));
        std::vector<float> block(2048);
        // 2048 floats are 1024 frames. Reading them first leaves the sources and the mixer
        // mid-stream, so audio from before the seek would show up in the next read.
        ASSERT_EQ(engine.channelGetDataFloat(mixer, block.data(), 2048), 2048); // some is buffered
        const std::int64_t target = 2 * 44100;
        if (groupSeek) {
            // Each position is given in bytes of its own channel, so the seconds are converted per
            // handle.
            ASSERT_TRUE(engine.channelSetPositions(
                {{a, engine.channelSeconds2Bytes(a, 2.0)}, {b, engine.channelSeconds2Bytes(b, 2.0)}}));
        } else {
            ASSERT_TRUE(engine.channelSetPosition(mixer, engine.channelSeconds2Bytes(mixer, 2.0)));
            EXPECT_NEAR(engine.channelBytes2Seconds(mixer, engine.channelGetPosition(mixer)), 2.0, 1e-6);
        }
        // Whichever way the seek was made, each source has to report it. The tolerance of 1e-6 s
        // is far below one frame (about 23 microseconds), so the position must be exact to the
        // frame.
        for (const Handle s : {a, b})
            EXPECT_NEAR(engine.channelBytes2Seconds(s, engine.channelGetPosition(s)), 2.0, 1e-6);
        ASSERT_EQ(engine.channelGetDataFloat(mixer, block.data(), 2048), 2048);
        // Both sources continue from frame 2 x 44100: the sum is twice the ramp there.
        EXPECT_NEAR(block[0], 2.0f * static_cast<float>(target) / 1048576.0f, 1e-5) << groupSeek;
        // Index 2000 is the left sample of frame 1000, expected near 0.1701. One frame changes the
        // sum by about 1.9e-6, so 1e-5 allows five frames of error; audio left from before the
        // seek would read near 0.002.
        EXPECT_NEAR(block[2000], 2.0f * static_cast<float>(target + 1000) / 1048576.0f, 1e-5) << groupSeek;
    }
}

TEST(EngineMixer, MonoSourcesAtAnotherRateAreDoubledAndResampled) {
    const TempDir dir;
    Engine engine;
    const Handle mixer = engine.mixerCreate(44100, 2, flags::kDecode | flags::kFloat | flags::kMixerEnd);
    ASSERT_TRUE(
        engine.mixerAddChannel(mixer, stem(engine, constantWav(dir, "m.wav", 0.3f, 1.0, 22050, 1)), 0));
    // 22050 mono frames at 22050 Hz become about 44100 stereo frames. The four frames of tolerance
    // leave room for the resampler's edges.
    const auto mix = pullAll(engine, mixer);
    EXPECT_NEAR(static_cast<double>(mix.size()) / 2, 44100.0, 4.0);
    // Read mid-stream, away from the resampler's edges. Both channels must carry the full 0.3, so
    // the mono signal is copied to each side and not split between them.
    EXPECT_NEAR(mix[20000 * 2], 0.3f, 1e-5);
    EXPECT_NEAR(mix[20000 * 2 + 1], 0.3f, 1e-5);
}

TEST(EngineMixer, BadSourcesAreRefusedWithTheirReason) {
    const TempDir dir;
    Engine engine;
    ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
    const Handle mixer = engine.mixerCreate(44100, 2, flags::kMixerEnd);
    const Handle other = engine.mixerCreate(44100, 2, flags::kDecode);
    const Handle good = stem(engine, constantWav(dir, "a.wav", 0.1f, 0.1));
    // Made without kDecode, so it is a stream for the output, which a mixer must not pull.
    const Handle played = engine.streamCreate(44100, 2, 0, {});
    struct Case {
        Handle mixer;
        Handle source;
        ErrorCode error;
    };
    ASSERT_TRUE(engine.mixerAddChannel(mixer, good, 0));
    // A source belongs to one mixer at a time, so `good` is refused by its own mixer and by
    // another. A mixer is not accepted as a source, nor a tempo stream as a mixer. In the last
    // case `good` is already taken, yet the bad mixer handle is what gets reported.
    for (const Case c : {Case{mixer, good, ErrorCode::Already}, Case{other, good, ErrorCode::Already},
                         Case{good, other, ErrorCode::IllegalType},
                         Case{mixer, other, ErrorCode::IllegalType}, Case{mixer, played, ErrorCode::Decode},
                         Case{mixer, 0, ErrorCode::Handle}, Case{0, good, ErrorCode::Handle}}) {
        EXPECT_FALSE(engine.mixerAddChannel(c.mixer, c.source, 0));
        EXPECT_EQ(engine.errorGetCode(), c.error) << c.mixer << " " << c.source;
    }
    EXPECT_EQ(engine.mixerCreate(44100, 3, 0), 0u);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::IllegalParam);
    // A mixer states no length, even with a source of known length plugged in.
    EXPECT_EQ(engine.channelGetLength(mixer), -1);
}

// On a real-time output the mixing thread pulls the sources while this thread changes them:
// volumes, tempo, pitch and group seeks arrive between blocks, and the mix goes on.
TEST(EngineMixer, APlayedMixTakesChangesFromAnotherThreadWhilePlaying) {
    const TempDir dir;
    Engine engine;
    ASSERT_TRUE(engine.init(-1, 44100)) << static_cast<int>(engine.errorGetCode());
    const Handle mixer = engine.mixerCreate(44100, 2, flags::kMixerEnd | flags::kMixerNonStop);
    std::vector<Handle> stems;
    for (const char* name : {"a.wav", "b.wav", "c.wav"}) {
        stems.push_back(stem(engine, constantWav(dir, name, 0.1f, 5.0)));
        ASSERT_TRUE(engine.mixerAddChannel(mixer, stems.back(), 0));
    }
    ASSERT_TRUE(engine.channelPlay(mixer, false));
    // The furthest seek is 0.05 x 39 = 1.95 s into 5 s stems, so no source runs out and the mixer
    // must still be active after the loop.
    for (int round = 0; round < 40; ++round) {
        for (const Handle s : stems) {
            engine.channelSetAttribute(s, Attribute::Volume, static_cast<float>(round % 5) / 4.0f);
            engine.channelSetAttribute(s, Attribute::TempoPercent, static_cast<float>(round % 3) * 5.0f);
            engine.channelSetAttribute(s, Attribute::TempoPitch, -0.32f);
        }
        // All targets are collected first and applied in one call. Separate seeks would let the
        // mixing thread take a block in between and leave the stems apart.
        std::vector<ChannelPosition> targets;
        for (const Handle s : stems)
            targets.push_back({s, engine.channelSeconds2Bytes(s, 0.05 * round)});
        ASSERT_TRUE(engine.channelSetPositions(targets));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The mix keeps moving while the positions are read one after another, hence the 50 ms of
    // tolerance.
    for (const Handle s : stems)
        EXPECT_NEAR(engine.channelBytes2Seconds(s, engine.channelGetPosition(s)),
                    engine.channelBytes2Seconds(stems[0], engine.channelGetPosition(stems[0])), 0.05);
    EXPECT_NE(engine.channelIsActive(mixer), ActiveState::Stopped);
    // Freeing the mixer must leave its sources alive: each stem handle still has to be valid for
    // its own channelFree.
    EXPECT_TRUE(engine.channelFree(mixer));
    for (const Handle s : stems)
        EXPECT_TRUE(engine.channelFree(s));
}
