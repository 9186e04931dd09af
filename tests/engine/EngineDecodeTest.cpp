// Decoding file streams: format, length, positions, data, neutral tempo streams, bad files.
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace sonavel::engine;
using sonavel::testsupport::generated;
using sonavel::testsupport::sine;
using sonavel::testsupport::SoundFileKind;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::writeBytes;
using sonavel::testsupport::writeSoundFile;
using sonavel::testsupport::writeWav;

namespace {

// Pulls blocks until channelGetData returns zero or a negative number. A short block is not taken
// for the end, and an error stops the loop just as the end does, so callers check the size of what
// they get back. Only the bytes reported as delivered are appended, not the whole buffer.
std::vector<unsigned char> decodeAll(Engine& engine, Handle h, std::uint32_t block = 20000) {
    std::vector<unsigned char> all;
    std::vector<unsigned char> buf(block);
    for (;;) {
        const auto got = engine.channelGetData(h, buf.data(), block);
        if (got <= 0)
            break;
        all.insert(all.end(), buf.begin(), buf.begin() + got);
    }
    return all;
}

// A sawtooth of exact 1/1024 steps from -1000/1024 to 1000/1024, about 0.977, so nothing clips in
// 16 bits. Frame 0 gives -1000/1024 on the left and -989/1024 on the right, so swapped channels
// would show. 37 and 2001 share no factor, so the pattern repeats only after 2001 frames and a
// shifted or repeated block would show too.
float ramp(std::int64_t n, int c) {
    return static_cast<float>(((n * 37 + c * 11) % 2001) - 1000) / 1024.0f;
}

} // namespace

TEST(EngineDecode, FileStreamReportsFormatLengthAndConversions) {
    const TempDir dir;
    const auto path = dir.file("ramp.wav");
    ASSERT_TRUE(writeWav(path, generated(44100, 2, 44100, ramp)));
    Engine engine;
    struct Case {
        std::uint32_t flags;
        std::int64_t bytesPerFrame;
    };
    // The same file is read as 16-bit data, 2 channels of 2 bytes, and as float data, 2 channels
    // of 4 bytes. Lengths and positions count bytes of the delivered format, so each expectation
    // below scales with the frame size.
    for (const Case c : {Case{flags::kDecode, 4}, Case{flags::kDecode | flags::kFloat, 8}}) {
        const Handle h = engine.streamCreateFile(path, c.flags | flags::kUnicode);
        ASSERT_NE(h, 0u) << static_cast<int>(engine.errorGetCode());
        ChannelInfo info;
        ASSERT_TRUE(engine.channelGetInfo(h, info));
        EXPECT_EQ(info.freq, 44100u);
        EXPECT_EQ(info.chans, 2u);
        // This describes the file, so it stays 16 in the float pass.
        EXPECT_EQ(info.origBits, 16u);
        EXPECT_EQ(engine.channelGetLength(h), 44100 * c.bytesPerFrame);
        EXPECT_DOUBLE_EQ(engine.channelBytes2Seconds(h, 22050 * c.bytesPerFrame), 0.5);
        // The file lasts one second, yet 100 s converts to 4410000 frames: the conversion goes by
        // the format alone and is not clamped to the length.
        EXPECT_EQ(engine.channelSeconds2Bytes(h, 100.0), 4410000 * c.bytesPerFrame);
        // A decoding channel counts as playing while it has data left, although channelPlay was
        // not called on it. Once decodeAll has drained it, it reads as stopped.
        EXPECT_EQ(engine.channelIsActive(h), ActiveState::Playing);
        const auto data = decodeAll(engine, h);
        EXPECT_EQ(static_cast<std::int64_t>(data.size()), 44100 * c.bytesPerFrame);
        EXPECT_EQ(engine.channelGetPosition(h), 44100 * c.bytesPerFrame);
        EXPECT_EQ(engine.channelIsActive(h), ActiveState::Stopped);
        // Seek back: the same bytes come again.
        ASSERT_TRUE(engine.channelSetPosition(h, 1000 * c.bytesPerFrame));
        // Seeking away from the end has to bring the channel back from the stopped state.
        EXPECT_EQ(engine.channelIsActive(h), ActiveState::Playing);
        // A block size other than the first pass's also shows that the bytes do not depend on how
        // they are asked for. 43100 frames remain, or 172400 bytes in the 16-bit pass.
        const auto tail = decodeAll(engine, h, 4096);
        ASSERT_EQ(tail.size(), data.size() - 1000 * c.bytesPerFrame);
        EXPECT_EQ(0, std::memcmp(tail.data(), data.data() + 1000 * c.bytesPerFrame, tail.size()));
        EXPECT_TRUE(engine.channelFree(h));
    }
}

TEST(EngineDecode, SixteenBitDataIsTheFileSamples) {
    const TempDir dir;
    const auto path = dir.file("ramp.wav");
    ASSERT_TRUE(writeWav(path, generated(44100, 2, 5000, ramp)));
    Engine engine;
    const Handle h = engine.streamCreateFile(path, flags::kDecode);
    const auto data = decodeAll(engine, h);
    // The 20000 bytes are exactly one default block of decodeAll, so the end shows only on its
    // second call. The size must be certain here, because the buffer that libsndfile fills below
    // is sized from it.
    ASSERT_EQ(data.size(), 5000u * 4);
    std::vector<std::int16_t> samples(data.size() / 2);
    std::memcpy(samples.data(), data.data(), data.size());
    // The file's own integers, read back without any float step.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<short> expected(samples.size());
    // sf_readf_short counts frames, not samples, so 5000 frames write 10000 shorts.
    ASSERT_EQ(sf_readf_short(file, expected.data(), 5000), 5000);
    sf_close(file);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], expected[i]) << i;
}

TEST(EngineDecode, NeutralTempoStreamIsBitExact) {
    const TempDir dir;
    const auto path = dir.file("ramp.wav");
    // 30011 frames are 120044 bytes in 16 bits, six default blocks and 44 bytes more, so the
    // comparison also covers a short last block.
    ASSERT_TRUE(writeWav(path, generated(44100, 2, 30011, ramp)));
    Engine engine;
    for (const std::uint32_t format : {0u, flags::kFloat}) {
        const Handle plain = engine.streamCreateFile(path, flags::kDecode | format);
        const auto expected = decodeAll(engine, plain);
        // The tempo stream gets a source of its own, because reading the plain stream has already
        // moved that one to its end.
        const Handle source = engine.streamCreateFile(path, flags::kDecode | format);
        const Handle tempo = engine.tempoCreate(source, flags::kDecode | flags::kFreeSource);
        ASSERT_NE(tempo, 0u);
        // Zero is set explicitly, so that setting an attribute to its neutral value is shown to
        // leave the samples untouched.
        ASSERT_TRUE(engine.channelSetAttribute(tempo, Attribute::TempoPercent, 0.0f));
        ASSERT_TRUE(engine.channelSetAttribute(tempo, Attribute::TempoPitch, 0.0f));
        EXPECT_EQ(engine.channelGetLength(tempo), engine.channelGetLength(plain));
        // 7777 bytes is no whole number of frames in either format (1944 frames of 4 bytes and one
        // byte over), so requests that split a frame must not lose or shift data.
        const auto got = decodeAll(engine, tempo, 7777);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_EQ(0, std::memcmp(got.data(), expected.data(), got.size())) << "format " << format;
        EXPECT_TRUE(engine.channelFree(tempo));
        EXPECT_FALSE(engine.channelFree(source)) << "kFreeSource frees the source too";
        EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
        engine.channelFree(plain);
    }
}

TEST(EngineDecode, TempoChangeShortensTheOutput) {
    const TempDir dir;
    const auto path = dir.file("sine.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 2.0, 44100, 2)));
    Engine engine;
    const Handle source = engine.streamCreateFile(path, flags::kDecode);
    const Handle tempo = engine.tempoCreate(source, flags::kDecode | flags::kFreeSource);
    // 100 percent more tempo means twice the speed: ratio 2, and two seconds of song come out as
    // about one.
    ASSERT_TRUE(engine.channelSetAttribute(tempo, Attribute::TempoPercent, 100.0f));
    EXPECT_FLOAT_EQ(engine.tempoGetRateRatio(tempo), 2.0f);
    const auto got = decodeAll(engine, tempo);
    // Bytes over 4 bytes per frame over 44100 frames per second. The tolerance of 0.1 s is there
    // because the changed tempo need not give an exact frame count.
    const double seconds = static_cast<double>(got.size()) / 4 / 44100;
    EXPECT_NEAR(seconds, 1.0, 0.1);
    float value = 0.0f;
    // Tempo attributes belong to the tempo stream, and its plain source refuses them.
    EXPECT_FALSE(engine.channelSetAttribute(source, Attribute::TempoPercent, 10.0f));
    // This fails only if the pitch can be read and is not zero: a tempo change must not show up as
    // a pitch change.
    EXPECT_FALSE(engine.channelGetAttribute(tempo, Attribute::TempoPitch, value) && value != 0.0f);
}

TEST(EngineDecode, BadFilesFailCleanly) {
    const TempDir dir;
    std::vector<unsigned char> noise(5000);
    // The values run from 0 to 250, so the byte 255 that starts every MPEG frame header does not
    // occur and the noise cannot pass for MP3 by chance.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>((i * 7919 + 13) % 251);
    struct Case {
        std::string path;
        // More than one code may be listed where either answer is acceptable, as for the empty
        // file.
        std::vector<ErrorCode> allowed;
    };
    writeBytes(dir.file("empty.wav"), {});
    writeBytes(dir.file("noise.mp3"), noise);
    // A RIFF header with the WAVE tag and no chunks after it: it is recognisable as a WAV file but
    // has neither a format nor data.
    writeBytes(dir.file("riff.wav"), {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E'});
    std::vector<Case> cases = {
        {dir.file("missing.wav"), {ErrorCode::FileOpen}},
        {dir.file("empty.wav"), {ErrorCode::FileForm, ErrorCode::FileOpen}},
        {dir.file("noise.mp3"), {ErrorCode::FileForm}},
        {dir.file("riff.wav"), {ErrorCode::FileForm}},
        {dir.path().string(), {ErrorCode::FileOpen}},
        {"", {ErrorCode::FileOpen}},
    };
    // A good song nobody may read (skipped where permissions do not bind, e.g. as root).
    const auto locked = dir.file("locked.wav");
    ASSERT_TRUE(writeWav(locked, sine(440.0, 0.1, 44100, 2)));
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (::access(locked.c_str(), R_OK) != 0)
        cases.push_back({locked, {ErrorCode::FileOpen}});
    Engine engine;
    for (const auto& c : cases) {
        for (const std::uint32_t f : {flags::kDecode, flags::kDecode | flags::kFloat}) {
            EXPECT_EQ(engine.streamCreateFile(c.path, f), 0u) << c.path;
            // The code is fetched straight after the failing call, before another engine call can
            // replace it.
            const ErrorCode code = engine.errorGetCode();
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), code), c.allowed.end())
                << c.path << " gave " << static_cast<int>(code);
        }
    }
}

// The engine is not initialised here. A stream meant for playing is refused at creation, while a
// decoding stream needs no device and is refused only when someone tries to play it, with a
// different code.
TEST(EngineDecode, PlayedStreamNeedsAnOpenDevice) {
    const TempDir dir;
    const auto path = dir.file("sine.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 0.1, 44100, 2)));
    Engine engine;
    EXPECT_EQ(engine.streamCreateFile(path, 0), 0u);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Init);
    const Handle h = engine.streamCreateFile(path, flags::kDecode);
    EXPECT_FALSE(engine.channelPlay(h, true));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Decode);
}

TEST(EngineDecode, Mp3DecodesGaplessWithItsExactLength) {
    const TempDir dir;
    const auto path = dir.file("tone.mp3");
    if (!writeSoundFile(path, sine(440.0, 2.0, 44100, 2), SoundFileKind::Mp3))
        GTEST_SKIP() << "this libsndfile writes no MP3";
    Engine engine;
    const Handle h = engine.streamCreateFile(path, flags::kDecode | flags::kFloat | flags::kUnicode);
    ASSERT_NE(h, 0u) << static_cast<int>(engine.errorGetCode());
    ChannelInfo info;
    ASSERT_TRUE(engine.channelGetInfo(h, info));
    // MP3 has no fixed sample width, so zero is reported instead of a bit depth.
    EXPECT_EQ(info.origBits, 0u);
    // Exactly two seconds of 8-byte frames: the padding an MP3 encoder adds at both ends must not
    // be counted.
    EXPECT_EQ(engine.channelGetLength(h), 88200 * 8);
    std::vector<float> mags(Engine::kFft32768Bins);
    ASSERT_EQ(engine.channelGetFft32768(h, mags.data()), 32768 * 8);
    const auto peak = std::max_element(mags.begin(), mags.end()) - mags.begin();
    // A bin is 44100 / 32768, about 1.35 Hz, wide, so 440 Hz falls at 326.9 and the peak must be
    // in bin 326 or 327.
    EXPECT_NEAR(static_cast<double>(peak), 440.0 * 32768 / 44100, 1.0);
    // The transform above took 32768 frames from the stream. This seek is absolute, so exactly the
    // second half remains to be decoded.
    ASSERT_TRUE(engine.channelSetPosition(h, 44100 * 8));
    EXPECT_EQ(decodeAll(engine, h).size(), 44100u * 8);
}
