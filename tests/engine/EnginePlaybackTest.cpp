// Played channels (rendered offline, or on the dummy output device), devices and syncs.
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace sonavel::engine;
using sonavel::testsupport::silence;
using sonavel::testsupport::sine;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::writeWav;
using namespace std::chrono_literals;

namespace {

// Plays `seconds` of the offline output.
void play(Engine& engine, double seconds) {
    // A null buffer drops the sound, since these tests look only at positions, states and syncs.
    // The 44100 must match the rate given to init(), or `seconds` is wrong: at that rate 0.5
    // becomes 22050 frames. A failed assertion here returns from this helper only, and the test
    // that called it runs on.
    ASSERT_TRUE(engine.render(nullptr, static_cast<std::size_t>(seconds * 44100)));
}

} // namespace

TEST(EnginePlayback, InitTwiceIsAlreadyAndFreeThenInitWorks) {
    Engine engine;
    ASSERT_TRUE(engine.init(-1, 44100)) << static_cast<int>(engine.errorGetCode());
    EXPECT_TRUE(engine.isInitialised());
    // The refused call is the same one that succeeds after free(), so the refusal comes from the
    // engine being initialised already and not from device 1.
    EXPECT_FALSE(engine.init(1, 44100));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Already);
    EXPECT_TRUE(engine.free());
    EXPECT_FALSE(engine.isInitialised());
    EXPECT_TRUE(engine.init(1, 44100)) << static_cast<int>(engine.errorGetCode());
    // The shift leaves the lower 16 bits out of the comparison, so they may change freely.
    EXPECT_EQ(Engine::version() >> 16, 0x0204u);
}

TEST(EnginePlayback, FloatTestStreamAndNoSoundDevice) {
    Engine engine;
    ASSERT_TRUE(engine.init(0, 44100));
    // An empty procedure is accepted here: creating the stream does not depend on having one.
    const Handle h = engine.streamCreate(44100, 2, flags::kFloat, {});
    ASSERT_NE(h, 0u);
    ChannelInfo info;
    ASSERT_TRUE(engine.channelGetInfo(h, info));
    EXPECT_EQ(info.flags & flags::kFloat, flags::kFloat);
    EXPECT_TRUE(engine.channelFree(h));
    EXPECT_EQ(engine.streamCreate(44100, 0, 0, {}), 0u);
    // The code read below belongs to this call, for the rate of 12. The call with zero channels is
    // judged by its zero handle alone.
    EXPECT_EQ(engine.streamCreate(12, 2, 0, {}), 0u);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Freq);
}

TEST(EnginePlayback, PositionFollowsWhatIsHeardAndEndSyncFiresOnce) {
    const TempDir dir;
    const auto path = dir.file("tone.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 1.0, 44100, 2)));
    Engine engine;
    ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
    const Handle source = engine.streamCreateFile(path, flags::kDecode);
    // The tempo stream reads from the decoding file stream and takes over freeing it, so the test
    // frees only `h`. With the loop flag the end sync marks the wrap back to the start, not a
    // stop.
    const Handle h = engine.tempoCreate(source, flags::kFreeSource | flags::kLoop);
    ASSERT_NE(h, 0u);
    // Atomic, so that the count holds even when the callback runs on a thread other than the
    // test's.
    std::atomic<int> ends{0};
    ASSERT_TRUE(engine.channelSetSync(h, SyncType::End, 0, [&](Handle, Handle ch, std::uint32_t) {
        EXPECT_EQ(ch, h);
        ++ends;
    }));
    ASSERT_TRUE(engine.channelPlay(h, false));
    EXPECT_EQ(engine.channelIsActive(h), ActiveState::Playing);
    play(engine, 0.5);
    // What was heard, within the tempo stream's one block of read-ahead.
    const double seconds = engine.channelBytes2Seconds(h, engine.channelGetPosition(h));
    // The margin of 0.03 s is 1323 frames at 44100 Hz.
    EXPECT_NEAR(seconds, 0.5, 0.03);
    EXPECT_GT(engine.channelGetLevel(h) & 0xffff, 10000) << "the tone is audible";
    EXPECT_EQ(ends.load(), 0);
    // This brings the total to 1.1 s: past the end of the 1 s tone once, and well short of its
    // second end at 2 s, so exactly one sync is due.
    play(engine, 0.6);
    ASSERT_EQ(ends.load(), 1);
    // The player frees a looped stream in its end sync (via a flag): free it now and make
    // sure nothing fires again.
    EXPECT_TRUE(engine.channelFree(h));
    play(engine, 0.1);
    EXPECT_EQ(ends.load(), 1);
}

TEST(EnginePlayback, PlainStreamEndsStopsAndFiresOnce) {
    const TempDir dir;
    const auto path = dir.file("tone.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 0.3, 44100, 2)));
    Engine engine;
    ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
    const Handle h = engine.streamCreateFile(path, 0);
    std::atomic<int> ends{0};
    engine.channelSetSync(h, SyncType::End, 0, [&](Handle, Handle, std::uint32_t) { ++ends; });
    ASSERT_TRUE(engine.channelPlay(h, true));
    // The tone lasts 0.3 s. The first step stops inside it at 0.2 s, the second passes its end at
    // 0.4 s, and the third, to 0.5 s, would show an end sync that fires again on a stopped
    // channel.
    play(engine, 0.2);
    EXPECT_EQ(engine.channelIsActive(h), ActiveState::Playing);
    play(engine, 0.2);
    EXPECT_EQ(engine.channelIsActive(h), ActiveState::Stopped);
    play(engine, 0.1);
    EXPECT_EQ(ends.load(), 1);
    // The order inside the condition matters: && runs the pause first, so the code read after it
    // is the one that pause left.
    EXPECT_TRUE(engine.channelPause(h) == false && engine.errorGetCode() == ErrorCode::NoPlay);
}

TEST(EnginePlayback, PauseHoldsThePosition) {
    const TempDir dir;
    const auto path = dir.file("tone.wav");
    // Three seconds of tone keep the end far away, so a position that stands still can only come
    // from the pause.
    ASSERT_TRUE(writeWav(path, sine(440.0, 3.0, 44100, 2)));
    Engine engine;
    ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
    const Handle h = engine.streamCreateFile(path, 0);
    ASSERT_TRUE(engine.channelPlay(h, false));
    play(engine, 0.2);
    ASSERT_TRUE(engine.channelPause(h));
    EXPECT_EQ(engine.channelIsActive(h), ActiveState::Paused);
    const auto held = engine.channelGetPosition(h);
    // Without this check the comparison below would also pass for a channel that never moved from
    // 0 or for two failed calls giving -1.
    EXPECT_GT(held, 0);
    // The output goes on running while the channel is paused, which gives the position a chance to
    // drift.
    play(engine, 0.2);
    EXPECT_EQ(engine.channelGetPosition(h), held);
    ASSERT_TRUE(engine.channelPlay(h, false));
    // The allowance is 17640 bytes, 0.1 s of 16-bit stereo. About 35280 bytes were heard before
    // the pause, so a restart from 0 falls below the bound.
    EXPECT_GE(engine.channelGetPosition(h), held - 44100 * 4 / 10) << "resumes, not restarts";
}

TEST(EngineDecodeSync, EndSyncFiresOnceWhenPulledToTheEnd) {
    const TempDir dir;
    const auto path = dir.file("tone.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 0.2, 44100, 2)));
    Engine engine;
    // There is no init() in this test: a decoding channel needs no output device. The test pulls
    // the data itself, and plain ints serve as counters.
    const Handle h = engine.streamCreateFile(path, flags::kDecode);
    int ends = 0;
    int moves = 0;
    engine.channelSetSync(h, SyncType::End, 0, [&](Handle, Handle, std::uint32_t) { ++ends; });
    engine.channelSetSync(h, SyncType::SetPosition, 0, [&](Handle, Handle, std::uint32_t) { ++moves; });
    std::vector<char> buf(20000);
    // The tone is 8820 frames of 4 bytes, 35280 in all, so it takes at least two pulls of 20000.
    // Both 0 and -1 end the loop.
    while (engine.channelGetData(h, buf.data(), 20000) > 0) {
    }
    // One more pull beyond the end must not fire the end sync again.
    engine.channelGetData(h, buf.data(), 20000);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(engine.channelSetPosition(h, 0));
    EXPECT_EQ(moves, 1);
}

TEST(EngineHandles, FreedOrZeroHandleFailsAndChangesNothing) {
    const TempDir dir;
    const auto path = dir.file("tone.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 0.2, 44100, 2)));
    Engine engine;
    ASSERT_TRUE(engine.init(-1, 44100));
    const Handle other = engine.streamCreateFile(path, flags::kDecode);
    const Handle freed = engine.streamCreateFile(path, 0);
    ASSERT_TRUE(engine.channelFree(freed));
    // Three kinds of dead handle: the zero that failed creations return, one that was valid until
    // freed, and a number the test never got from the engine.
    for (const Handle h : {Handle{0}, freed, Handle{0xdeadbeef}}) {
        float value = -1.0f;
        std::vector<char> buf(64);
        ChannelInfo info;
        // The call under test is an argument, so it has finished before the body runs and reads
        // the error code.
        const auto expectHandleError = [&](bool failed, const char* what) {
            EXPECT_TRUE(failed) << what;
            EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle) << what;
        };
        expectHandleError(engine.channelGetLength(h) == -1, "length");
        expectHandleError(engine.channelGetPosition(h) == -1, "position");
        expectHandleError(!engine.channelSetPosition(h, 0), "set position");
        expectHandleError(!engine.channelPlay(h, false), "play");
        expectHandleError(!engine.channelPause(h), "pause");
        expectHandleError(!engine.channelStop(h), "stop");
        // Stopped is also a normal answer for a live channel, so here only the error code tells
        // the two apart.
        expectHandleError(engine.channelIsActive(h) == ActiveState::Stopped, "active");
        expectHandleError(!engine.channelSetAttribute(h, Attribute::Volume, 0.5f), "set attribute");
        expectHandleError(!engine.channelGetAttribute(h, Attribute::Volume, value), "get attribute");
        expectHandleError(engine.channelBytes2Seconds(h, 100) < 0, "bytes2seconds");
        expectHandleError(engine.channelSeconds2Bytes(h, 1.0) == -1, "seconds2bytes");
        expectHandleError(!engine.channelGetInfo(h, info), "info");
        expectHandleError(!engine.channelSetFX(h, FxType::PitchShift, 0), "fx");
        expectHandleError(!engine.channelSetSync(h, SyncType::End, 0, [](Handle, Handle, std::uint32_t) {}),
                          "sync");
        expectHandleError(engine.channelGetData(h, buf.data(), 64) == -1, "data");
        expectHandleError(engine.channelGetLevel(h) == -1, "level");
        expectHandleError(engine.tempoCreate(h, flags::kDecode) == 0, "tempo");
        expectHandleError(!engine.channelFree(h), "free");
        // A failed attribute read must leave the caller's variable as it was.
        EXPECT_EQ(value, -1.0f);
    }
    // The other channel is untouched.
    EXPECT_EQ(engine.channelGetPosition(other), 0);
    // 0.2 s at 44100 Hz is 8820 frames, each 4 bytes in 16-bit stereo.
    EXPECT_EQ(engine.channelGetLength(other), 8820 * 4);
}

TEST(EnginePlayback, EmptyLoopedSongEndsOnceInsteadOfSpinning) {
    const TempDir dir;
    const auto path = dir.file("empty.wav");
    ASSERT_TRUE(writeWav(path, silence(0.0, 44100, 2)));
    Engine engine;
    ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
    const Handle source = engine.streamCreateFile(path, flags::kDecode);
    ASSERT_NE(source, 0u) << static_cast<int>(engine.errorGetCode());
    const Handle h = engine.tempoCreate(source, flags::kFreeSource | flags::kLoop);
    EXPECT_EQ(engine.channelGetLength(h), 0);
    std::atomic<int> ends{0};
    engine.channelSetSync(h, SyncType::End, 0, [&](Handle, Handle, std::uint32_t) { ++ends; });
    ASSERT_TRUE(engine.channelPlay(h, false));
    // With no frames to read, every wrap lands on the end again. The render call has to return all
    // the same, with the channel stopped in spite of its loop flag.
    play(engine, 0.2);
    EXPECT_EQ(engine.channelIsActive(h), ActiveState::Stopped);
    EXPECT_EQ(ends.load(), 1);
}

TEST(EnginePlayback, RenderNeedsAnOfflineOutput) {
    Engine engine;
    EXPECT_FALSE(engine.render(nullptr, 100));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Init);
    // The engine is now initialised but without the offline flag, so the reason for the refusal
    // changes from Init to NotAvailable.
    ASSERT_TRUE(engine.init(0, 44100));
    EXPECT_FALSE(engine.render(nullptr, 100));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::NotAvailable);
}
