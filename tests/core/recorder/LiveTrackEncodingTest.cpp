// LiveTrack.wav to output.mp3 through the external encoder: the MP3 decodes to the mix's
// length; a missing mix or encoder leaves no output behind.
#include "core/recorder/LiveTrackEncoding.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sonavel::core {
namespace {

TEST(LiveTrackEncoding, EncodesTheMixToAnMp3ThatDecodes) {
    if (testsupport::lamePath().empty())
        GTEST_SKIP() << "lame is not installed";
    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeWav(dir.file("LiveTrack.wav"), testsupport::sine(1000.0, 2.0, 44100, 2)));
    engine::Engine engine;
    int blocks = 0;
    const auto r =
        encodeLiveTrack(engine, {dir.file("LiveTrack.wav"), dir.path().string()}, [&] { ++blocks; });
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_GE(blocks, 17); // 352800 bytes in blocks of 20000
    const engine::Handle mp3 = engine.streamCreateFile(dir.file("output.mp3"), engine::flags::kDecode);
    ASSERT_NE(mp3, 0u);
    EXPECT_NEAR(engine.channelBytes2Seconds(mp3, engine.channelGetLength(mp3)), 2.0, 0.1);
    engine.channelFree(mp3);
}

TEST(LiveTrackEncoding, AMissingMixLeavesNoOutput) {
    testsupport::TempDir dir;
    testsupport::writeBytes(dir.file("output.mp3"), {1, 2, 3}); // stale output of an earlier take
    engine::Engine engine;
    const auto r = encodeLiveTrack(engine, {dir.file("LiveTrack.wav"), dir.path().string()});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("could not be read"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("output.mp3")));
}

} // namespace
} // namespace sonavel::core
