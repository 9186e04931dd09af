// An MP3 without a length header (variable bit rate, written by `lame -V0 -t`) that starts
// with silence: the decoder's own estimate from the first frame is far too long, so the
// engine counts the frames and states the length the song really has.
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <vector>

using namespace sonavel::engine;
using sonavel::testsupport::append;
using sonavel::testsupport::lamePath;
using sonavel::testsupport::runProgram;
using sonavel::testsupport::silence;
using sonavel::testsupport::sine;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::writeWav;

TEST(EngineMp3Length, VbrFileWithoutLengthHeaderHasItsRealLength) {
    const std::string lame = lamePath();
    if (lame.empty())
        GTEST_SKIP() << "lame is not installed";
    const TempDir dir;
    auto signal = silence(4.0, 44100, 2);
    append(signal, sine(440.0, 3.0, 44100, 2));
    ASSERT_TRUE(writeWav(dir.file("song.wav"), signal));
    const auto mp3 = dir.file("song.mp3");
    ASSERT_EQ(runProgram({lame, "--quiet", "-V0", "-t", dir.file("song.wav"), mp3}).exitCode, 0);

    Engine engine;
    const Handle h = engine.streamCreateFile(mp3, flags::kDecode);
    ASSERT_NE(h, 0u) << static_cast<int>(engine.errorGetCode());
    const std::int64_t length = engine.channelGetLength(h);
    std::int64_t decoded = 0;
    std::vector<char> buffer(1 << 16);
    for (std::int64_t got; (got = engine.channelGetData(h, buffer.data(), 1 << 16)) > 0;)
        decoded += got;
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Ended);
    EXPECT_EQ(length, decoded) << "the stated length is what the song holds";
    // About the 7 s that were encoded (the encoder adds a frame or two).
    EXPECT_NEAR(engine.channelBytes2Seconds(h, length), 7.0, 0.1);

    // The file does trip the decoder's estimate: it states more than the song holds.
    SF_INFO info{};
    SNDFILE* file = sf_open(mp3.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    sf_close(file);
    EXPECT_GT(info.frames * 4, length);
}
