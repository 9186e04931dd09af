/*
 * Checks the tag readers against files made by independent tools, so that an error shared by the
 * project's own fixtures and readers can't hide. A sine is written as WAV, encoded to MP3 and
 * tagged by a Python script. The same file is then read twice, first for the ID3v2 tag at its
 * start and then for the tags at its end. Without the outside tools the test is skipped, not
 * failed.
 */
#include "core/tags/Id3v2Reader.h"
#include "core/tags/Mp3TailTags.h"
#include "support/AudioFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

// Tags written by mutagen and id3v2 into an MP3 that lame encoded: the readers must agree with
// what those tools wrote.
TEST(ForeignTags, ReadsTagsWrittenByMutagenAndId3v2) {
    const std::string python = "/usr/bin/python3";
    // Importing the module in a child process is the probe: a missing interpreter or module shows
    // up as a nonzero exit code.
    if (testsupport::runProgram({python, "-c", "import mutagen"}).exitCode != 0 ||
        testsupport::findOnPath("id3v2").empty() || testsupport::lamePath().empty())
        GTEST_SKIP() << "needs python3-mutagen, id3v2 and lame (scripts/install-deps.sh)";

    testsupport::TempDir dir;
    ASSERT_TRUE(testsupport::writeWav(dir.file("song.wav"), testsupport::sine(440, 1.0)));
    ASSERT_TRUE(testsupport::encodeMp3(dir.file("song.wav"), dir.file("song.mp3")));
    const auto written = testsupport::runProgram(
        {python, std::string(SONAVEL_TEST_SUPPORT_DIR) + "/write-foreign-tags.py", dir.file("song.mp3")});
    ASSERT_EQ(written.exitCode, 0) << written.err;

    std::string error;
    const auto id3 = Id3v2Reader::read(dir.file("song.mp3"), error);
    ASSERT_TRUE(id3) << error;
    EXPECT_TRUE(id3->info.tagRead) << id3->problem;
    EXPECT_EQ(id3->info.title, "Canzone d\u2019amore");
    EXPECT_EQ(id3->info.artist, "Citt\u00e0");
    EXPECT_EQ(id3->info.trackNumber, 4);
    EXPECT_EQ(id3->info.trackTotal, 9);
    EXPECT_EQ(id3->info.comment, "432");
    EXPECT_EQ(id3->info.unsyncedLyrics, "Ciao\nmondo");
    EXPECT_EQ(id3->info.syltDescriptor, "Testo");
    EXPECT_EQ(id3->info.syltLines, (std::vector<std::string>{"Ciao", "mondo"}));
    std::vector<std::pair<double, std::string>> rows;
    for (const SyltEntry& e : id3->syltEntries.syllables())
        rows.emplace_back(e.time, e.text);
    // Times are in milliseconds, and a leading slash marks a syllable that opens a line. Joining
    // the syllables up to the next slash gives the two lines checked above.
    EXPECT_EQ(rows, (std::vector<std::pair<double, std::string>>{
                        {1000, "/Cia"}, {1500, "o"}, {2500, "/mon"}, {3000, "do"}}));
    ASSERT_EQ(id3->info.pictures.size(), 1u);
    EXPECT_EQ(id3->info.pictures[0].typeName, "Front Cover");
    EXPECT_EQ(id3->info.pictures[0].mimeType, "image/png");
    EXPECT_EQ(id3->info.pictures[0].description, "Copertina");
    EXPECT_EQ(id3->info.pictures[0].imageSize, 8u + 256u);

    const auto tail = Mp3TailTags::read(dir.file("song.mp3"), error);
    ASSERT_TRUE(tail) << error;
    ASSERT_TRUE(tail->id3v1);
    // The curly apostrophe U+2019 has no code in ISO-8859-1, so the old tag holds a question mark
    // in its place, while the accented letter of the artist survives.
    EXPECT_EQ(tail->title, "Canzone d?amore");
    EXPECT_EQ(tail->artist, "Citt\u00e0"); // ISO-8859-1 in the tag
    EXPECT_EQ(tail->referenceTuningText, "432");
    EXPECT_FALSE(tail->lyrics3.present());
}

} // namespace
} // namespace sonavel::core
