// convertSong end to end: a 440 Hz song becomes a 432 Hz MP3 of the same length, with its
// tags carried over; cancellation, a missing or failing encoder and an unwritable result
// folder leave nothing behind.
#include "core/tuning/SongConversion.h"
#include "core/tags/Id3v1Block.h"
#include "core/tags/Id3v2Span.h"
#include "core/tuning/ReferencePitch.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sndfile.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace sonavel;
using testsupport::TempDir;
namespace fs = std::filesystem;

namespace {

// Returns -1 when the file can't be opened. The info struct starts zeroed because libsndfile
// expects its format field to be 0 when opening for reading.
std::int64_t decodedFrames(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return -1;
    sf_close(f);
    return info.frames;
}

// A file that can't be opened gives an empty vector, so callers check the size before indexing.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 440 Hz stereo song of `seconds`, as WAV.
std::string makeSong(const TempDir& dir, const std::string& name, double seconds) {
    auto song = testsupport::tunedChord(440.0, testsupport::aMajorChord(), seconds, 44100, 2, 0.4f);
    const std::string path = dir.file(name);
    // An EXPECT, because a fatal ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(testsupport::writeWav(path, song));
    return path;
}

void writeScript(const std::string& path, const std::string& body) {
    // The stream is a temporary, so the script is flushed and closed by the end of this statement,
    // before it is made executable and run.
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
}

struct Scene {
    // Must stay the first member: the two paths below are built from it. The encoder's folder and
    // the result folder are kept apart so that leftovers in each can be checked separately.
    TempDir dir;
    std::string work = dir.file("work");
    std::string out = dir.file("CONVERT");
    Scene() {
        fs::create_directories(work);
        fs::create_directories(out);
    }
    core::ConversionRequest request(const std::string& source, const std::string& resultName) const {
        core::ConversionRequest r;
        r.sourcePath = source;
        // Every request shifts by the same amount, whatever frequency its result name mentions.
        // 440 * 2^(-0.32/12) is about 431.94 Hz, which is what a song at 440 should measure
        // afterwards.
        r.semitones = -0.32;
        r.resultPath = out + "/" + resultName;
        r.encoderFolder = work;
        r.targetTag = "432";
        return r;
    }
    bool outputFolderEmpty() const { return fs::is_empty(out); }
    bool encoderOutputGone() const { return !fs::exists(work + "/output.mp3"); }
};

} // namespace

TEST(SongConversion, A440SongBecomes432WithItsLengthAndTags) {
    if (testsupport::lamePath().empty())
        GTEST_SKIP() << "lame is not installed";
    Scene s;
    const std::string wav = makeSong(s.dir, "song.wav", 12.0);
    const std::string mp3 = s.dir.file("My Song.mp3");
    ASSERT_TRUE(testsupport::encodeMp3(wav, mp3));
    const std::int64_t sourceFrames = decodedFrames(mp3);
    // Also rules out the -1 of a failed decode, which would otherwise let the later length
    // comparison pass with two failures.
    ASSERT_GT(sourceFrames, 44100 * 11);

    // Give the source an ID3v2 tag in front and an ID3v1 tag behind.
    std::vector<std::uint8_t> tag = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 30};
    const std::string frame = "TIT2\0\0\0\x08\0\0\0Title 7";
    tag.insert(tag.end(), frame.begin(), frame.end());
    // The header takes ten bytes and its last size byte announces 30 more, so the tag has to be
    // exactly 40 bytes long for the audio to start where the header says.
    tag.resize(40, 0);
    core::Id3v1Block v1;
    v1.title = "Song Title";
    v1.artist = "The Artist";
    v1.year = "1999";
    v1.comment = "old comment";
    auto body = fileBytes(mp3);
    body.insert(body.begin(), tag.begin(), tag.end());
    const auto v1bytes = v1.bytes();
    // An ID3v1 tag is found by its place in the last 128 bytes, so nothing may be appended after
    // it.
    body.insert(body.end(), v1bytes.begin(), v1bytes.end());
    testsupport::writeBytes(mp3, body);

    engine::Engine engine;
    core::ConversionProgress progress;
    auto request = s.request(mp3, "432 Hz-My Song.mp3");
    const auto result = core::convertSong(engine, request, progress);
    ASSERT_EQ(result.outcome, core::ConversionOutcome::Done) << result.message;
    EXPECT_TRUE(s.encoderOutputGone());
    // A finished conversion must report the full length as done. The check below it excludes the
    // case where both are still zero.
    EXPECT_EQ(progress.bytePosition.load(), progress.byteLength.load());
    EXPECT_GT(progress.byteLength.load(), 0);

    const std::string out = request.resultPath;
    EXPECT_NEAR(core::GetPitch(engine, out).bestReference(), 432.0f, 0.5f);
    EXPECT_EQ(core::GetPitch(engine, out).caption(), "432");
    // Gapless: lame's header survives behind the copied tag, so the length is exact.
    EXPECT_EQ(decodedFrames(out), sourceFrames);

    const auto written = fileBytes(out);
    // Leaves room for both tags with audio between them, and keeps the front comparison inside the
    // written data.
    ASSERT_GT(written.size(), tag.size() + 128);
    EXPECT_TRUE(std::equal(tag.begin(), tag.end(), written.begin()));
    const auto v1out = core::Id3v1Block::read(out);
    ASSERT_TRUE(v1out);
    // The old comment gives way to the request's targetTag, while the other ID3v1 fields are
    // carried over.
    EXPECT_EQ(v1out->comment, "432");
    EXPECT_EQ(v1out->title, "Song Title");
    EXPECT_EQ(v1out->artist, "The Artist");
    EXPECT_EQ(v1out->year, "1999");
    // Only the result is in the folder: no temporary left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(s.out), fs::directory_iterator()), 1);
}

TEST(SongConversion, WavSongKeepsItsNameAndASecondRunOverwrites) {
    if (testsupport::lamePath().empty())
        GTEST_SKIP() << "lame is not installed";
    Scene s;
    const std::string wav = makeSong(s.dir, "song.wav", 2.0);
    engine::Engine engine;
    const auto request = s.request(wav, "396 Hz-song.wav");
    // The first run already has a file to replace, and the second replaces the first run's own
    // result.
    std::ofstream(request.resultPath) << "an older result";
    for (int run = 0; run < 2; ++run) {
        core::ConversionProgress progress;
        const auto result = core::convertSong(engine, request, progress);
        ASSERT_EQ(result.outcome, core::ConversionOutcome::Done) << result.message;
        const auto bytes = fileBytes(request.resultPath);
        ASSERT_GT(bytes.size(), 1000u);
        // The result keeps the .wav name of its source, so the content is what shows that it was
        // encoded.
        EXPECT_FALSE(bytes[0] == 'R' && bytes[1] == 'I'); // MP3 data, not RIFF
        EXPECT_EQ(std::distance(fs::directory_iterator(s.out), fs::directory_iterator()), 1);
    }
}

TEST(SongConversion, CancelLeavesNoResultAndNoEncoderOutput) {
    if (testsupport::lamePath().empty())
        GTEST_SKIP() << "lame is not installed";
    Scene s;
    const std::string wav = makeSong(s.dir, "song.wav", 20.0);
    engine::Engine engine;
    core::ConversionProgress progress;
    std::thread canceller([&] {
        // Waits until the conversion has made real progress, so the cancel arrives in the middle
        // of the work and not before it starts.
        while (progress.bytePosition.load() < 1764000)
            std::this_thread::yield();
        progress.cancelRequested = true;
    });
    const auto result = core::convertSong(engine, s.request(wav, "432 Hz-song.wav"), progress);
    // The thread uses progress, so it has to end before that object goes out of scope.
    canceller.join();
    EXPECT_EQ(result.outcome, core::ConversionOutcome::Cancelled);
    // Stopping short of the full length shows that the cancel cut the work off and did not merely
    // relabel a finished conversion.
    EXPECT_LT(progress.bytePosition.load(), progress.byteLength.load());
    EXPECT_TRUE(s.outputFolderEmpty());
    EXPECT_TRUE(s.encoderOutputGone());
}

// Each way the conversion can fail: Failed, a message with `needle`, nothing left behind.
struct FailureCase {
    // Becomes the test's name suffix, for which GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    const char* lameScript; // a fake `lame` in the encoder folder; nullptr = none
    bool emptyPath;         // no encoder on PATH either
    bool badSource;         // random bytes instead of a song
    bool truncatedSource;   // an MP3 cut off after a quarter
    bool resultIsFolder;    // a folder already stands at the result's name
    bool readOnlyResult;
    const char* needle;
};

class SongConversionFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SongConversionFailure, SaysWhyAndLeavesNothing) {
    const FailureCase& c = GetParam();
    // A real lame is needed just for the cases that neither supply a fake one nor test its
    // absence.
    if (!c.lameScript && !c.emptyPath && testsupport::lamePath().empty())
        GTEST_SKIP() << "lame is not installed";
    if (c.readOnlyResult && ::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    Scene s;
    std::string source = makeSong(s.dir, "song.wav", 2.0);
    if (c.badSource) {
        source = s.dir.file("broken.mp3");
        testsupport::writeBytes(source, testsupport::randomBytes(5000, 7));
    }
    // A valid start that breaks off, unlike the random bytes above, so the failure has to be
    // noticed from missing audio.
    if (c.truncatedSource) {
        const std::string whole = s.dir.file("whole.mp3");
        ASSERT_TRUE(testsupport::encodeMp3(makeSong(s.dir, "long.wav", 8.0), whole));
        source = s.dir.file("cut.mp3");
        ASSERT_TRUE(testsupport::truncateCopy(whole, source, fs::file_size(whole) / 4));
    }
    // The inner folder makes it non-empty, so a plain remove can't clear it out of the way.
    if (c.resultIsFolder)
        fs::create_directories(s.out + "/432 Hz-song.wav/inside");
    if (c.lameScript)
        writeScript(s.work + "/lame", c.lameScript);
    const char* oldPath = std::getenv("PATH");
    // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
    const std::string savedPath = oldPath ? oldPath : "";
    // PATH belongs to the whole process. Until it is restored after the conversion, no ASSERT may
    // return early, or later tests would run without it. The sources are prepared before this
    // point, while the old value still holds.
    if (c.emptyPath)
        ::setenv("PATH", "", 1);
    if (c.readOnlyResult)
        ::chmod(s.out.c_str(), 0555);

    engine::Engine engine;
    core::ConversionProgress progress;
    const auto result = core::convertSong(engine, s.request(source, "432 Hz-song.wav"), progress);
    ::setenv("PATH", savedPath.c_str(), 1);
    ::chmod(s.out.c_str(), 0755);

    EXPECT_EQ(result.outcome, core::ConversionOutcome::Failed);
    EXPECT_NE(result.message.find(c.needle), std::string::npos) << result.message;
    // The folder that blocked the result belongs to the scene and must survive; elsewhere the
    // result folder has to be empty.
    if (c.resultIsFolder)
        EXPECT_EQ(std::distance(fs::directory_iterator(s.out), fs::directory_iterator()),
                  1); // the folder alone
    else
        EXPECT_TRUE(s.outputFolderEmpty());
    EXPECT_TRUE(s.encoderOutputGone());
}

// The fake encoders take their input from stdin, and the half-file one writes to its fifth
// argument, so it depends on the order in which the converter passes arguments. They call cat and
// head through PATH, which is why none of them is combined with an empty one. An exit status of 0
// is not enough for success: EncoderLeavesNothing exits cleanly and must still fail because there
// is no output file.
INSTANTIATE_TEST_SUITE_P(
    Cases, SongConversionFailure,
    ::testing::Values(
        // name, fake lame, empty PATH, random source, cut source, folder at result, read-only result
        FailureCase{"MissingEncoder", nullptr, true, false, false, false, false, "lame was not found"},
        FailureCase{"EncoderExitsWithError", "cat > /dev/null; echo 'disk on fire' >&2; exit 3", false, false,
                    false, false, false, "lame failed"},
        FailureCase{"EncoderLeavesHalfAFile", "head -c 100000 > \"$5\"; exit 1", false, false, false, false,
                    false, "lame failed"},
        FailureCase{"EncoderLeavesNothing", "cat > /dev/null; exit 0", false, false, false, false, false,
                    "left no output.mp3"},
        FailureCase{"UnreadableSource", nullptr, false, true, false, false, false, "could not be read"},
        FailureCase{"TruncatedSource", nullptr, false, false, true, false, false, "truncated"},
        FailureCase{"ResultNameTakenByAFolder", nullptr, false, false, false, true, false,
                    "could not be written"},
        FailureCase{"UnwritableResultFolder", nullptr, false, false, false, false, true,
                    "could not be written"}),
    [](const auto& param) { return std::string(param.param.name); });
