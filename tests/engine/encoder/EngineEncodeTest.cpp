// The engine's encoder facility: what passes through a channel reaches the encoder as a WAV
// header and 16-bit PCM, whether pulled from a decoding channel or played; the encoder goes
// with its channel; failures are reported with the program's name.
#include "ScratchFolder.h"
#include "engine/Engine.h"
#include "engine/encoder/EncoderLaunch.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <sndfile.h>
#include <thread>
#include <vector>

namespace sonavel::engine::test {
namespace {

// Interleaved 16-bit samples of a sound file, as libsndfile reads them.
std::vector<short> samplesOf(const std::string& path, int& channels) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return {};
    std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_short(f, samples.data(), info.frames);
    sf_close(f);
    channels = info.channels;
    return samples;
}

std::string makeSong(const ScratchFolder& folder, double seconds) {
    const std::string path = folder.file("song.wav");
    EXPECT_TRUE(testsupport::writeWav(
        path, testsupport::tunedChord(440.0, testsupport::aMajorChord(), seconds, 44100, 2, 0.5f)));
    return path;
}

void pullAll(Engine& engine, Handle channel) {
    std::vector<char> buffer(20000);
    while (engine.channelGetData(channel, buffer.data(), 20000) > 0) {
    }
}

TEST(EngineEncode, DecodingChannelFeedsAWavFileThatGoesWithTheChannel) {
    ScratchFolder folder;
    const std::string song = makeSong(folder, 1.3);
    Engine engine;
    const Handle stream = engine.streamCreateFile(song, flags::kDecode);
    ASSERT_NE(stream, 0u);
    const std::string out = folder.file("copy.wav");
    const EncoderHandle encoder = engine.encodeStartWavFile(stream, out, flags::kAutoFree);
    ASSERT_TRUE(encoder) << engine.encodeLastMessage();
    EXPECT_TRUE(engine.encodeIsActive(encoder));
    pullAll(engine, stream);
    ASSERT_TRUE(engine.channelFree(stream));
    EXPECT_FALSE(engine.encodeIsActive(encoder)); // its input ended with the channel

    int inChannels = 0, outChannels = 0;
    const auto expected = samplesOf(song, inChannels);
    EXPECT_EQ(samplesOf(out, outChannels), expected); // complete as soon as the channel is freed
    EXPECT_EQ(outChannels, 2);
    const EncodeStatus status = engine.encodeStop(encoder);
    EXPECT_TRUE(status.ok) << status.message;
    EXPECT_FALSE(engine.encodeStop(encoder).ok);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
}

TEST(EngineEncode, ProcessReadsAWavHeaderAndThePcmOnItsInput) {
    ScratchFolder folder;
    const std::string song = makeSong(folder, 0.7);
    folder.script("fake-lame", "cat > \"$1\"");
    Engine engine;
    const Handle stream = engine.streamCreateFile(song, flags::kDecode);
    EncoderLaunch launch;
    launch.argv = {"fake-lame", "captured.wav"};
    launch.workingFolder = folder.path();
    launch.programFolder = folder.path();
    const EncoderHandle encoder = engine.encodeStart(stream, launch, 0);
    ASSERT_TRUE(encoder) << engine.encodeLastMessage();
    pullAll(engine, stream);
    const EncodeStatus status = engine.encodeStop(encoder); // not tied to the channel: stop ends it
    EXPECT_TRUE(status.ok) << status.message;
    EXPECT_EQ(status.exitStatus, 0);

    std::ifstream captured(folder.file("captured.wav"), std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(captured), std::istreambuf_iterator<char>()};
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
    EXPECT_EQ(std::string(bytes.data() + 8, 4), "WAVE");
    int channels = 0;
    const auto expected = samplesOf(song, channels);
    ASSERT_EQ(bytes.size() - 44, expected.size() * 2);
    EXPECT_EQ(std::memcmp(bytes.data() + 44, expected.data(), expected.size() * 2), 0);
    engine.channelFree(stream);
}

struct FailureCase {
    const char* name;
    const char* script; // the stand-in encoder, nullptr = none anywhere
    bool startFails;
    const char* needle;
};

class EngineEncodeFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(EngineEncodeFailure, IsReportedNamingTheProgram) {
    const FailureCase& c = GetParam();
    ScratchFolder folder;
    // Longer than the encoder's pipe holds, so an early stop is seen while writing.
    const std::string song = makeSong(folder, 8.0);
    if (c.script)
        folder.script("enc-under-test", c.script);
    Engine engine;
    const Handle stream = engine.streamCreateFile(song, flags::kDecode);
    EncoderLaunch launch;
    launch.argv = {"enc-under-test", "out.bin"};
    launch.workingFolder = folder.path();
    launch.programFolder = folder.path();
    const EncoderHandle encoder = engine.encodeStart(stream, launch, flags::kAutoFree);
    if (c.startFails) {
        EXPECT_FALSE(encoder);
        EXPECT_EQ(engine.errorGetCode(), ErrorCode::Create);
        EXPECT_NE(engine.encodeLastMessage().find(c.needle), std::string::npos) << engine.encodeLastMessage();
        return;
    }
    ASSERT_TRUE(encoder);
    pullAll(engine, stream); // never hangs, even when the encoder went away early
    engine.channelFree(stream);
    const EncodeStatus status = engine.encodeStop(encoder);
    EXPECT_FALSE(status.ok);
    EXPECT_NE(status.message.find(c.needle), std::string::npos) << status.message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineEncodeFailure,
    ::testing::Values(FailureCase{"Missing", nullptr, true, "enc-under-test not found"},
                      FailureCase{"ExitsWithError", "cat > /dev/null; exit 3", false, "3"},
                      FailureCase{"StopsReadingEarly", "head -c 1000 > /dev/null; exit 0", false,
                                  "enc-under-test"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(EngineEncode, BadChannelIsRefused) {
    Engine engine;
    EXPECT_FALSE(engine.encodeStartWavFile(12345, "/tmp/never.wav", 0));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
    EXPECT_FALSE(engine.encodeIsActive(EncoderHandle{12345}));
}

TEST(EngineEncode, PlayedChannelFeedsEveryFrameWithoutBlockingTheMix) {
    ScratchFolder folder;
    const std::string song = makeSong(folder, 0.4);
    Engine engine;
    ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline)) << static_cast<int>(engine.errorGetCode());
    const Handle stream = engine.streamCreateFile(song, 0);
    const std::string out = folder.file("played.wav");
    const EncoderHandle encoder = engine.encodeStartWavFile(stream, out, 0);
    ASSERT_TRUE(encoder);
    ASSERT_TRUE(engine.channelPlay(stream, true));
    ASSERT_TRUE(engine.render(nullptr, 44100));
    EXPECT_EQ(engine.channelIsActive(stream), ActiveState::Stopped);
    EXPECT_TRUE(engine.encodeStop(encoder).ok);
    int a = 0, b = 0;
    EXPECT_EQ(samplesOf(out, a), samplesOf(song, b));
}

// A played channel freed on the mixing thread (at its end by kAutoFree, or by its End sync as
// the recorder's player does) only closes its auto-free encoder: the mix goes on while the
// encoder is still finishing, and encodeStop collects it afterwards.
TEST(EngineEncode, ChannelFreedOnTheMixingThreadNeverWaitsForItsEncoder) {
    for (const bool bySync : {false, true}) {
        SCOPED_TRACE(bySync ? "freed by its End sync" : "freed by kAutoFree");
        ScratchFolder folder;
        const std::string song = makeSong(folder, 0.3);
        // Takes all its input, then lingers until the test lets it go.
        folder.script("slow-enc", "cat > /dev/null; while [ ! -e release ]; do sleep 0.02; done");
        Engine engine;
        ASSERT_TRUE(engine.init(0, 44100, flags::kDeviceOffline));
        const Handle stream = engine.streamCreateFile(song, bySync ? 0 : flags::kAutoFree);
        if (bySync)
            engine.channelSetSync(stream, SyncType::End, 0,
                                  [&](Handle, Handle ch, std::uint32_t) { engine.channelFree(ch); });
        EncoderLaunch launch;
        launch.argv = {"slow-enc"};
        launch.workingFolder = folder.path();
        launch.programFolder = folder.path();
        const EncoderHandle encoder = engine.encodeStart(stream, launch, flags::kAutoFree);
        ASSERT_TRUE(encoder) << engine.encodeLastMessage();
        ASSERT_TRUE(engine.channelPlay(stream, false));
        // The song ends and is freed inside this call. The limit only keeps a broken engine
        // from hanging the test run.
        auto played = std::async(std::launch::async, [&] { return engine.render(nullptr, 44100); });
        const bool returned = played.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        EXPECT_TRUE(returned) << "the mix waited for the encoder";
        EXPECT_EQ(engine.channelGetLength(stream), -1) << "freed";
        EXPECT_FALSE(engine.encodeIsActive(encoder)) << "its input was closed";
        std::ofstream(folder.file("release")).put('x');
        EXPECT_TRUE(played.get());
        const EncodeStatus status = engine.encodeStop(encoder);
        EXPECT_TRUE(status.ok) << status.message;
    }
}

} // namespace
} // namespace sonavel::engine::test
