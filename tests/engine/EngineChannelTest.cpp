// Channel extras: DSP callbacks, auto-free, recording inputs, user streams.
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace sonavel::engine;
using sonavel::testsupport::generated;
using sonavel::testsupport::sine;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::WavSamples;
using sonavel::testsupport::writeWav;
using namespace std::chrono_literals;

// The effects are added in the opposite order to their priorities, so the result shows which of
// the two decides. By priority the left sample becomes (0.25 + 0.1) * 2 = 0.7; in order of adding
// it would be 0.25 * 2 + 0.1 = 0.6.
TEST(EngineChannel, DspRunsInPriorityOrderAndCanBeRemoved) {
    const TempDir dir;
    const auto path = dir.file("dc.wav");
    ASSERT_TRUE(writeWav(path,
                         generated(44100, 2, 4000, [](std::int64_t, int c) { return c ? 0.5f : 0.25f; }),
                         WavSamples::Float32));
    Engine engine;
    const Handle h = engine.streamCreateFile(path, flags::kDecode | flags::kFloat);
    // Priority 2 adds 0.1, then priority 1 doubles: (x + 0.1) * 2.
    const DspHandle doubler = engine.channelSetDSP(
        h,
        [](float* s, std::uint32_t frames, std::uint32_t chans) {
            for (std::uint32_t i = 0; i < frames * chans; ++i)
                s[i] *= 2.0f;
        },
        1);
    const DspHandle adder = engine.channelSetDSP(
        h,
        [](float* s, std::uint32_t frames, std::uint32_t chans) {
            for (std::uint32_t i = 0; i < frames * chans; ++i)
                s[i] += 0.1f;
        },
        2);
    ASSERT_TRUE(doubler);
    ASSERT_TRUE(adder);
    float buf[4];
    // Sizes and results are in bytes: four floats make 16 bytes, or two stereo frames, with left
    // in buf[0] and right in buf[1].
    ASSERT_EQ(engine.channelGetData(h, buf, sizeof buf), 16);
    EXPECT_FLOAT_EQ(buf[0], 0.7f);
    EXPECT_FLOAT_EQ(buf[1], 1.2f);
    EXPECT_TRUE(engine.channelRemoveDSP(h, adder));
    // A handle works once for removal; the second attempt and a handle that was never given out
    // both fail without disturbing the other effect.
    EXPECT_FALSE(engine.channelRemoveDSP(h, adder));
    EXPECT_FALSE(engine.channelRemoveDSP(h, DspHandle{doubler.value() + 1000}));
    ASSERT_TRUE(engine.channelSetPosition(h, 0));
    ASSERT_EQ(engine.channelGetData(h, buf, sizeof buf), 16);
    // Only the doubling is left: 0.25 * 2.
    EXPECT_FLOAT_EQ(buf[0], 0.5f);
}

// The same gain is applied to a float and a 16-bit stream. Effects work on floats in both, so
// values beyond full scale can exist until the 16-bit output is produced, and that is where they
// have to be limited.
TEST(EngineChannel, SixteenBitOutputClipsInsteadOfWrapping) {
    Engine engine;
    const Handle h =
        engine.streamCreate(44100, 1, flags::kDecode | flags::kFloat, [](void* buffer, std::uint32_t bytes) {
            auto* f = static_cast<float*>(buffer);
            // kFloat makes the procedure deliver floats, four bytes per sample; the 16-bit stream
            // below divides by two instead.
            for (std::uint32_t i = 0; i < bytes / 4; ++i)
                f[i] = 0.1f;
            return bytes;
        });
    // The user stream is float; a gain DSP pushes it far past full scale.
    engine.channelSetDSP(
        h,
        [](float* s, std::uint32_t frames, std::uint32_t) {
            for (std::uint32_t i = 0; i < frames; ++i)
                s[i] *= (i % 2) ? -40.0f : 40.0f;
        },
        0);
    float f[2];
    ASSERT_EQ(engine.channelGetData(h, f, sizeof f), 8);
    EXPECT_FLOAT_EQ(f[0], 4.0f) << "float output is not clipped";
    const Handle s16 = engine.streamCreate(44100, 1, flags::kDecode, [](void* buffer, std::uint32_t bytes) {
        auto* p = static_cast<std::int16_t*>(buffer);
        // 3277 is about a tenth of full scale, so a gain of 40 asks for four times the limit.
        // Wrapped to 16 bits, 3277 * 40 = 131080 would come out as 8, a quiet sample in place of a
        // loud one.
        for (std::uint32_t i = 0; i < bytes / 2; ++i)
            p[i] = 3277;
        return bytes;
    });
    engine.channelSetDSP(
        s16,
        [](float* s, std::uint32_t frames, std::uint32_t) {
            for (std::uint32_t i = 0; i < frames; ++i)
                s[i] *= (i % 2) ? -40.0f : 40.0f;
        },
        0);
    std::int16_t v[2];
    ASSERT_EQ(engine.channelGetData(s16, v, sizeof v), 4);
    EXPECT_EQ(v[0], 32767);
    EXPECT_EQ(v[1], -32768);
}

TEST(EngineChannel, UserStreamEndsWhenItsProcedureRunsDry) {
    Engine engine;
    int calls = 0;
    const Handle h = engine.streamCreate(22050, 2, flags::kDecode, [&](void* buffer, std::uint32_t bytes) {
        ++calls;
        // The first call supplies 400 bytes, which is 100 stereo 16-bit frames, and later calls
        // supply none. Returning 0 is what ends the stream.
        const std::uint32_t give = calls == 1 ? 400 : 0;
        // Limited to the size offered, so the procedure cannot write past the engine's buffer.
        std::memset(buffer, 0, std::min(give, bytes));
        return std::min(give, bytes);
    });
    std::vector<char> buf(8192);
    EXPECT_EQ(engine.channelGetData(h, buf.data(), 8192), 400);
    EXPECT_EQ(engine.channelGetData(h, buf.data(), 8192), 0);
    EXPECT_EQ(engine.channelIsActive(h), ActiveState::Stopped);
    // A procedure does not tell how much it will deliver, so the length is unavailable even though
    // the handle is still valid.
    EXPECT_EQ(engine.channelGetLength(h), -1);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::NotAvailable);
    // A stream without a procedure can be created and simply has no data.
    const Handle empty = engine.streamCreate(44100, 2, flags::kDecode | flags::kFloat, {});
    EXPECT_EQ(engine.channelGetData(empty, buf.data(), 8192), 0);
}

TEST(EngineChannel, AutoFreeReleasesAPlayedChannelAtItsEnd) {
    const TempDir dir;
    const auto path = dir.file("short.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 0.1, 44100, 2)));
    Engine engine;
    // The offline device moves only when render() is called, so the test decides how far playback
    // has come and does not depend on a sound card or on timing.
    ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
    const Handle h = engine.streamCreateFile(path, flags::kAutoFree);
    ASSERT_TRUE(engine.channelPlay(h, false));
    // The file has 4410 frames, so 1000 leave it playing and the next 22050 carry it well past its
    // end.
    ASSERT_TRUE(engine.render(nullptr, 1000));
    EXPECT_GT(engine.channelGetLength(h), 0) << "still playing";
    EXPECT_EQ(engine.channelCount(), 1u);
    ASSERT_TRUE(engine.render(nullptr, 22050));
    EXPECT_EQ(engine.channelGetLength(h), -1);
    // The code is Handle here, not NotAvailable: the channel itself is gone, not merely its
    // length.
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
    EXPECT_EQ(engine.channelCount(), 0u);
}

TEST(EngineChannel, ChannelCountFollowsCreatingAndFreeing) {
    const TempDir dir;
    const auto path = dir.file("tone.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 0.1, 44100, 2)));
    Engine engine;
    EXPECT_EQ(engine.channelCount(), 0u);
    const Handle source = engine.streamCreateFile(path, flags::kDecode);
    // kFreeSource ties the source to the tempo stream, so a single channelFree() below has to
    // bring the count from two to zero.
    const Handle tempo = engine.tempoCreate(source, flags::kDecode | flags::kFreeSource);
    ASSERT_NE(tempo, 0u);
    EXPECT_EQ(engine.channelCount(), 2u) << "a tempo stream and its source";
    EXPECT_EQ(engine.streamCreateFile(dir.file("missing.wav"), flags::kDecode), 0u);
    EXPECT_EQ(engine.channelCount(), 2u) << "a failed creation leaves nothing behind";
    ASSERT_TRUE(engine.channelFree(tempo));
    EXPECT_EQ(engine.channelCount(), 0u) << "freeing the tempo stream frees its source";
}

// Passes with or without a capture device, since the outcome of recordInit() selects which set of
// checks applies.
TEST(EngineChannel, RecordingDeviceListsItsInputsOrFailsCleanly) {
    Engine engine;
    EXPECT_FALSE(engine.recordGetInput(0).has_value());
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Init);
    if (!engine.recordInit(0)) {
        // No capture device here (the dummy driver has none): a clear error, nothing open.
        EXPECT_EQ(engine.errorGetCode(), ErrorCode::Driver);
        // A failed start leaves nothing to close, so freeing has to report failure too.
        EXPECT_FALSE(engine.recordFree());
        return;
    }
    // Starting twice is refused, and the checks that follow show that the first start remains
    // usable.
    EXPECT_FALSE(engine.recordInit(0));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Already);
    const auto first = engine.recordGetInput(0);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(first->name.empty());
    EXPECT_EQ(first->flags & RecordInput::kInputOff, 0u);
    int count = 0;
    // Inputs are numbered from 0 without a count to ask for, so the loop runs until a lookup
    // fails. That last lookup, one past the end, sets the code checked next.
    while (engine.recordGetInput(count))
        ++count;
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::IllegalParam);
    EXPECT_TRUE(engine.recordFree());
}
