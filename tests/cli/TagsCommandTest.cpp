/*
 * Tests the tags command on a small MP3 file that carries several kinds of tags at once. The file
 * is assembled in memory from fixture pieces, written to a temporary folder and read by the
 * program in a child process, for its text output and its JSON output. The tests look for separate
 * lines or fields, so the order in which they are printed is not checked.
 */
#include "support/AudioFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TagFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace sonavel::cli {
namespace {

using testsupport::appendBytes;
using testsupport::ProcessOutput;

ProcessOutput cli(std::vector<std::string> args) {
    args.insert(args.begin(), SONAVEL_CLI_PATH);
    return testsupport::runProgram(args);
}

// A song with a SYLT frame in an ID3v2.3 tag, a Lyrics3 block and an ID3v1 tag naming 432 Hz.
std::string writeSong(const testsupport::TempDir& dir) {
    testsupport::Id3v2Builder tag;
    tag.text("TIT2", "Ninna nanna")
        .picture("image/jpeg", 4, "Retro", {1, 2, 3})
        .sylt({{"Nin", 500}, {"na", 900}});
    // The order of the parts matters: ID3v2 stands at the front, ID3v1 fills the last 128 bytes,
    // and the Lyrics3 block is found just before it.
    testsupport::Bytes file = tag.bytes();
    appendBytes(file, testsupport::mpegFrames(4));
    appendBytes(file, testsupport::lyrics3Block({{"LYR", "[00:02]Dormi"}}));
    appendBytes(file, testsupport::id3v1Tag("Ninna", "Coro", "432"));
    const std::string path = dir.file("song.mp3");
    testsupport::writeBytes(path, file);
    return path;
}

TEST(TagsCommand, PrintsWhatTheReadersFound) {
    testsupport::TempDir dir;
    const std::string song = writeSong(dir);
    const ProcessOutput text = cli({"tags", song});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // The song holds both SYLT and Lyrics3 lyrics, and Lyrics3 is expected as the lyrics source.
    // The first SYLT text is expected as /Nin although writeSong passes Nin.
    for (const char* line :
         {"  id3v2: read\n", "  title: Ninna nanna\n", "  pictureTypes: Back Cover\n",
          "  pictureDescriptions: Retro\n", "  id3v1: Ninna / Coro / 432\n", "  referenceTuning: 432\n",
          "  lyrics3: read\n", "  lyrics3Lyrics: [00:02]Dormi\n", "  lyricsSource: lyrics3\n",
          "  sylt 500 ms: /Nin\n", "  sylt 900 ms: na\n"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;

    const ProcessOutput json = cli({"tags", "--json", song});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    for (const char* field :
         {"\"tagRead\": true", "\"title\": \"Ninna nanna\"", "\"referenceTuning\": \"432\"",
          "\"syltEntries\": [{\"ms\": 500, \"text\": \"/Nin\"}, {\"ms\": 900, \"text\": \"na\"}]",
          "\"lyricsSource\": \"lyrics3\""})
        EXPECT_NE(json.out.find(field), std::string::npos) << field << "\n" << json.out;
}

TEST(TagsCommand, MissingFileFailsAndTheOthersAreStillShown) {
    testsupport::TempDir dir;
    const std::string song = writeSong(dir);
    const ProcessOutput output = cli({"tags", "--json", dir.file("missing.mp3"), song});
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_NE(output.err.find("missing.mp3"), std::string::npos);
    // With --json the failed file appears on both streams: named on standard error and as an entry
    // with ok false on standard output.
    EXPECT_NE(output.out.find("\"ok\": false"), std::string::npos);
    EXPECT_NE(output.out.find("\"title\": \"Ninna nanna\""), std::string::npos);
    EXPECT_EQ(cli({"tags"}).exitCode, 2);
    EXPECT_EQ(cli({"tags", "--bogus", song}).exitCode, 2);
}

} // namespace
} // namespace sonavel::cli
