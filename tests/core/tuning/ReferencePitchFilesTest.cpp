/*
 * Follows audio files from disk to verdict: a chord of known tuning is written as WAV, FLAC or
 * MP3, GetPitch measures it through the engine, and the whole hertz of the caption become a
 * TuningVerdict. Other tests cover silence, the reading limit of about 100 seconds, and empty or
 * damaged files. The MP3 parts need the lame encoder and are left out where lamePath is empty.
 */
#include "core/tuning/ReferencePitch.h"
#include "core/tuning/TuningVerdict.h"
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <string>

namespace sonavel::core {
namespace {

using namespace testsupport;

TuningVerdict verdictOf(const PitchResult& result) {
    // A caption without a whole number counts as 0 Hz, far from every tuning used here.
    return verdictForWholeHertz(wholeHertzFromCaption(result.caption()).value_or(0));
}

enum class Container { Wav16, WavFloat, Flac, Mp3 };

struct SongCase {
    const char* name;
    double tuning;
    int rate;
    int channels;
    Container container;
    TuningVerdict verdict;
};

class TunedSongs : public ::testing::TestWithParam<SongCase> {
protected:
    TempDir m_dir;
    engine::Engine m_engine;
};

TEST_P(TunedSongs, GiveTheirVerdict) {
    const SongCase& c = GetParam();
    const Signal song = tunedChord(c.tuning, aMajorChord(), 8.0, c.rate, c.channels);
    std::string path = m_dir.file("song.wav");
    switch (c.container) {
    case Container::Wav16:
        ASSERT_TRUE(writeWav(path, song, WavSamples::Pcm16));
        break;
    case Container::WavFloat:
        ASSERT_TRUE(writeWav(path, song, WavSamples::Float32));
        break;
    case Container::Flac:
        path = m_dir.file("song.flac");
        ASSERT_TRUE(writeSoundFile(path, song, SoundFileKind::Flac));
        break;
    case Container::Mp3:
        // GTEST_SKIP returns from the test body, so a machine without lame reports the MP3 cases
        // as skipped, not failed.
        if (lamePath().empty()) {
            GTEST_SKIP() << "lame is not installed";
        }
        ASSERT_TRUE(writeWav(path, song));
        // The WAV must be written before path moves on to the MP3, because it is the encoder's
        // input; GetPitch then sees only the MP3.
        path = m_dir.file("song.mp3");
        ASSERT_TRUE(encodeMp3(m_dir.file("song.wav"), path));
        break;
    }
    const PitchResult result = GetPitch(m_engine, path);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(verdictOf(result), c.verdict) << result.bestReference();
}

// The 425 Hz song must be measured without error and still get OutOfRange: a tuning that is
// neither 432 nor 440 is a result, not a failure.
INSTANTIATE_TEST_SUITE_P(
    Files, TunedSongs,
    ::testing::Values(SongCase{"wav432stereo", 432.0, 44100, 2, Container::Wav16, TuningVerdict::A432},
                      SongCase{"wav440stereo", 440.0, 44100, 2, Container::Wav16, TuningVerdict::A440},
                      SongCase{"floatWav440at48k", 440.0, 48000, 1, Container::WavFloat, TuningVerdict::A440},
                      SongCase{"flac432", 432.0, 44100, 1, Container::Flac, TuningVerdict::A432},
                      SongCase{"mp3Tuned432", 432.0, 44100, 2, Container::Mp3, TuningVerdict::A432},
                      SongCase{"mp3Tuned440", 440.0, 44100, 2, Container::Mp3, TuningVerdict::A440},
                      SongCase{"wav425", 425.0, 44100, 1, Container::Wav16, TuningVerdict::OutOfRange}),
    [](const ::testing::TestParamInfo<SongCase>& param) { return std::string(param.param.name); });

class ReferencePitchFiles : public ::testing::Test {
protected:
    TempDir m_dir;
    engine::Engine m_engine;
};

TEST_F(ReferencePitchFiles, SilenceMeasures440) {
    const std::string path = m_dir.file("silence.wav");
    ASSERT_TRUE(writeWav(path, silence(3.0, 44100, 2)));
    const PitchResult result = GetPitch(m_engine, path);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_EQ(result.caption(), "440");
    EXPECT_EQ(result.bestReference(), 440.0f);
}

// At 8000 Hz a 32768-frame block lasts 4.096 s: the 25th block ends at 102.4 s, past 100 s.
// Up to there the song is a chord at 432; after it a much louder chord at 440 that would
// decide the result if anything past that block were read.
TEST_F(ReferencePitchFiles, NothingPastTheBlockThatCrosses100SecondsIsRead) {
    constexpr int kRate = 8000;
    const double crossing = 25 * 32768.0 / kRate;
    Signal song = tunedChord(432.0, aMajorChord(), crossing, kRate, 1, 0.05f);
    // The quiet part has to fill exactly 819200 frames. If it were shorter, the loud 440 chord
    // would already sound in block 25, which is still read because block 24 ends at 98.304 s.
    ASSERT_EQ(song.frames(), 25u * 32768u);
    append(song, tunedChord(440.0, aMajorChord(), 20.0, kRate, 1, 0.9f));
    const std::string path = m_dir.file("long.wav");
    ASSERT_TRUE(writeWav(path, song));
    const PitchResult result = GetPitch(m_engine, path);
    ASSERT_TRUE(result.ok()) << result.message();
    // The 20 s that follow hold 160000 frames, almost five more blocks, so a reader without the
    // limit would count about 30.
    EXPECT_EQ(result.blocksRead(), 25);
    EXPECT_EQ(verdictOf(result), TuningVerdict::A432) << result.bestReference();

    // The later part alone does decide: the fixture can tell a reader that goes too far.
    const std::string tail = m_dir.file("tail.wav");
    // This song lasts 24 s, well under the limit, so the loud part is read this time and outweighs
    // the quiet start, which has an 18th of its level.
    Signal late = tunedChord(432.0, aMajorChord(), 4.0, kRate, 1, 0.05f);
    append(late, tunedChord(440.0, aMajorChord(), 20.0, kRate, 1, 0.9f));
    ASSERT_TRUE(writeWav(tail, late));
    EXPECT_EQ(verdictOf(GetPitch(m_engine, tail)), TuningVerdict::A440);
}

TEST_F(ReferencePitchFiles, ZeroLengthFileIsAStreamError) {
    const std::string path = m_dir.file("empty.mp3");
    writeBytes(path, {});
    const PitchResult result = GetPitch(m_engine, path);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.errorNumber(), kPitchErrorStreamCreate);
    EXPECT_EQ(result.message(), "BASS_StreamCreateFile bass.dll error " +
                                    std::to_string(static_cast<int>(m_engine.errorGetCode())));
    // Rules out a message that matches only because both sides carry the number for Ok.
    EXPECT_NE(m_engine.errorGetCode(), engine::ErrorCode::Ok);
}

// Damaged files end either in the stream error or in a measurement; never in a crash or a hang.
TEST_F(ReferencePitchFiles, DamagedFilesGiveAStreamErrorOrAMeasurement) {
    ASSERT_TRUE(writeWav(m_dir.file("whole.wav"), tunedChord(440.0, aMajorChord(), 6.0, 44100, 2)));
    std::vector<std::string> paths;
    for (const char* name : {"noise.mp3", "noise.wav", "noise.flac"}) {
        writeBytes(m_dir.file(name), randomBytes(200000, 7));
        paths.push_back(m_dir.file(name));
    }
    // 30 bytes end inside the header, which takes 44 in a plain WAV file; the 500000 of the next
    // copy keep the header and part of the six seconds.
    ASSERT_TRUE(truncateCopy(m_dir.file("whole.wav"), m_dir.file("header.wav"), 30));
    ASSERT_TRUE(truncateCopy(m_dir.file("whole.wav"), m_dir.file("half.wav"), 500000));
    paths.push_back(m_dir.file("header.wav"));
    paths.push_back(m_dir.file("half.wav"));
    if (!lamePath().empty()) {
        ASSERT_TRUE(encodeMp3(m_dir.file("whole.wav"), m_dir.file("whole.mp3")));
        ASSERT_TRUE(truncateCopy(m_dir.file("whole.mp3"), m_dir.file("cut.mp3"), 20000));
        ASSERT_TRUE(truncateCopy(m_dir.file("whole.mp3"), m_dir.file("stub.mp3"), 300));
        paths.push_back(m_dir.file("cut.mp3"));
        paths.push_back(m_dir.file("stub.mp3"));
    }
    for (const std::string& path : paths) {
        const PitchResult result = GetPitch(m_engine, path);
        if (result.ok()) {
            // Candidates run from 424 up to about 447.9, so a whole number outside 424 to 447
            // cannot come from the search; a caption without a number becomes 0 and fails too.
            const long long whole = wholeHertzFromCaption(result.caption()).value_or(0);
            EXPECT_GE(whole, 424) << path;
            EXPECT_LE(whole, 447) << path;
        } else {
            EXPECT_EQ(result.errorNumber(), kPitchErrorStreamCreate) << path << ": " << result.message();
            // With a start position of 0, rfind can match only at the beginning, so this tests the
            // prefix and leaves the code after it open.
            EXPECT_EQ(result.message().rfind("BASS_StreamCreateFile bass.dll error ", 0), 0u)
                << result.message();
        }
    }
    // Either outcome passes in the loop, but this file has enough sound left that it must still be
    // measured, and as 440.
    const PitchResult half = GetPitch(m_engine, m_dir.file("half.wav"));
    ASSERT_TRUE(half.ok()) << half.message();
    EXPECT_EQ(verdictOf(half), TuningVerdict::A440);
}

} // namespace
} // namespace sonavel::core
