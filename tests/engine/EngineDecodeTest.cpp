// Decoding file streams: format, length, positions, data, neutral tempo streams, bad files.
#include "AudioFixtures.h"
#include "engine/Engine.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

using namespace sonavel::engine;
using sonavel::engine::test::AudioFixtures;

namespace {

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

float ramp(std::int64_t n, int c) {
    return static_cast<float>(((n * 37 + c * 11) % 2001) - 1000) / 1024.0f;
}

} // namespace

TEST(EngineDecode, FileStreamReportsFormatLengthAndConversions) {
    AudioFixtures fx;
    const auto path = fx.writeWav("ramp.wav", 44100, 2, 44100, SF_FORMAT_PCM_16, ramp);
    Engine engine;
    struct Case {
        std::uint32_t flags;
        std::int64_t bytesPerFrame;
    };
    for (const Case c : {Case{flags::kDecode, 4}, Case{flags::kDecode | flags::kFloat, 8}}) {
        const Handle h = engine.streamCreateFile(path, c.flags | flags::kUnicode);
        ASSERT_NE(h, 0u) << static_cast<int>(engine.errorGetCode());
        ChannelInfo info;
        ASSERT_TRUE(engine.channelGetInfo(h, info));
        EXPECT_EQ(info.freq, 44100u);
        EXPECT_EQ(info.chans, 2u);
        EXPECT_EQ(info.origBits, 16u);
        EXPECT_EQ(engine.channelGetLength(h), 44100 * c.bytesPerFrame);
        EXPECT_DOUBLE_EQ(engine.channelBytes2Seconds(h, 22050 * c.bytesPerFrame), 0.5);
        EXPECT_EQ(engine.channelSeconds2Bytes(h, 100.0), 4410000 * c.bytesPerFrame);
        EXPECT_EQ(engine.channelIsActive(h), ActiveState::Playing);
        const auto data = decodeAll(engine, h);
        EXPECT_EQ(static_cast<std::int64_t>(data.size()), 44100 * c.bytesPerFrame);
        EXPECT_EQ(engine.channelGetPosition(h), 44100 * c.bytesPerFrame);
        EXPECT_EQ(engine.channelIsActive(h), ActiveState::Stopped);
        // Seek back: the same bytes come again.
        ASSERT_TRUE(engine.channelSetPosition(h, 1000 * c.bytesPerFrame));
        EXPECT_EQ(engine.channelIsActive(h), ActiveState::Playing);
        const auto tail = decodeAll(engine, h, 4096);
        ASSERT_EQ(tail.size(), data.size() - 1000 * c.bytesPerFrame);
        EXPECT_EQ(0, std::memcmp(tail.data(), data.data() + 1000 * c.bytesPerFrame, tail.size()));
        EXPECT_TRUE(engine.channelFree(h));
    }
}

TEST(EngineDecode, SixteenBitDataIsTheFileSamples) {
    AudioFixtures fx;
    const auto path = fx.writeWav("ramp.wav", 44100, 2, 5000, SF_FORMAT_PCM_16, ramp);
    Engine engine;
    const Handle h = engine.streamCreateFile(path, flags::kDecode);
    const auto data = decodeAll(engine, h);
    ASSERT_EQ(data.size(), 5000u * 4);
    std::vector<std::int16_t> samples(data.size() / 2);
    std::memcpy(samples.data(), data.data(), data.size());
    // The file's own integers, read back without any float step.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr);
    std::vector<short> expected(samples.size());
    ASSERT_EQ(sf_readf_short(file, expected.data(), 5000), 5000);
    sf_close(file);
    for (std::size_t i = 0; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], expected[i]) << i;
}

TEST(EngineDecode, NeutralTempoStreamIsBitExact) {
    AudioFixtures fx;
    const auto path = fx.writeWav("ramp.wav", 44100, 2, 30011, SF_FORMAT_PCM_16, ramp);
    Engine engine;
    for (const std::uint32_t format : {0u, flags::kFloat}) {
        const Handle plain = engine.streamCreateFile(path, flags::kDecode | format);
        const auto expected = decodeAll(engine, plain);
        const Handle source = engine.streamCreateFile(path, flags::kDecode | format);
        const Handle tempo = engine.tempoCreate(source, flags::kDecode | flags::kFreeSource);
        ASSERT_NE(tempo, 0u);
        ASSERT_TRUE(engine.channelSetAttribute(tempo, Attribute::TempoPercent, 0.0f));
        ASSERT_TRUE(engine.channelSetAttribute(tempo, Attribute::TempoPitch, 0.0f));
        EXPECT_EQ(engine.channelGetLength(tempo), engine.channelGetLength(plain));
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
    AudioFixtures fx;
    const auto path = fx.writeSine("sine.wav", 440.0, 2.0);
    Engine engine;
    const Handle source = engine.streamCreateFile(path, flags::kDecode);
    const Handle tempo = engine.tempoCreate(source, flags::kDecode | flags::kFreeSource);
    ASSERT_TRUE(engine.channelSetAttribute(tempo, Attribute::TempoPercent, 100.0f));
    EXPECT_FLOAT_EQ(engine.tempoGetRateRatio(tempo), 2.0f);
    const auto got = decodeAll(engine, tempo);
    const double seconds = static_cast<double>(got.size()) / 4 / 44100;
    EXPECT_NEAR(seconds, 1.0, 0.1);
    float value = 0.0f;
    EXPECT_FALSE(engine.channelSetAttribute(source, Attribute::TempoPercent, 10.0f));
    EXPECT_FALSE(engine.channelGetAttribute(tempo, Attribute::TempoPitch, value) && value != 0.0f);
}

TEST(EngineDecode, BadFilesFailCleanly) {
    AudioFixtures fx;
    std::vector<unsigned char> noise(5000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<unsigned char>((i * 7919 + 13) % 251);
    struct Case {
        std::string path;
        std::vector<ErrorCode> allowed;
    };
    std::vector<Case> cases = {
        {(fx.dir() / "missing.wav").string(), {ErrorCode::FileOpen}},
        {fx.writeBytes("empty.wav", {}), {ErrorCode::FileForm, ErrorCode::FileOpen}},
        {fx.writeBytes("noise.mp3", noise), {ErrorCode::FileForm}},
        {fx.writeBytes("riff.wav", {'R', 'I', 'F', 'F', 1, 0, 0, 0, 'W', 'A', 'V', 'E'}),
         {ErrorCode::FileForm}},
        {fx.dir().string(), {ErrorCode::FileOpen}},
        {"", {ErrorCode::FileOpen}},
    };
    // A good song nobody may read (skipped where permissions do not bind, e.g. as root).
    const auto locked = fx.writeSine("locked.wav", 440.0, 0.1);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (::access(locked.c_str(), R_OK) != 0)
        cases.push_back({locked, {ErrorCode::FileOpen}});
    Engine engine;
    for (const auto& c : cases) {
        for (const std::uint32_t f : {flags::kDecode, flags::kDecode | flags::kFloat}) {
            EXPECT_EQ(engine.streamCreateFile(c.path, f), 0u) << c.path;
            const ErrorCode code = engine.errorGetCode();
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), code), c.allowed.end())
                << c.path << " gave " << static_cast<int>(code);
        }
    }
}

TEST(EngineDecode, PlayedStreamNeedsAnOpenDevice) {
    AudioFixtures fx;
    const auto path = fx.writeSine("sine.wav", 440.0, 0.1);
    Engine engine;
    EXPECT_EQ(engine.streamCreateFile(path, 0), 0u);
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Init);
    const Handle h = engine.streamCreateFile(path, flags::kDecode);
    EXPECT_FALSE(engine.channelPlay(h, true));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Decode);
}

TEST(EngineDecode, Mp3DecodesGaplessWithItsExactLength) {
    AudioFixtures fx;
    const auto path = fx.writeMp3Sine("tone.mp3", 440.0, 2.0);
    if (path.empty())
        GTEST_SKIP() << "this libsndfile writes no MP3";
    Engine engine;
    const Handle h = engine.streamCreateFile(path, flags::kDecode | flags::kFloat | flags::kUnicode);
    ASSERT_NE(h, 0u) << static_cast<int>(engine.errorGetCode());
    ChannelInfo info;
    ASSERT_TRUE(engine.channelGetInfo(h, info));
    EXPECT_EQ(info.origBits, 0u);
    EXPECT_EQ(engine.channelGetLength(h), 88200 * 8);
    std::vector<float> mags(Engine::kFft32768Bins);
    ASSERT_EQ(engine.channelGetFft32768(h, mags.data()), 32768 * 8);
    const auto peak = std::max_element(mags.begin(), mags.end()) - mags.begin();
    EXPECT_NEAR(static_cast<double>(peak), 440.0 * 32768 / 44100, 1.0);
    ASSERT_TRUE(engine.channelSetPosition(h, 44100 * 8));
    EXPECT_EQ(decodeAll(engine, h).size(), 44100u * 8);
}
