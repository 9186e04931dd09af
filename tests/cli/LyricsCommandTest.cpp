/*
 * Runs the lyrics command on song files built for each test and compares what it prints. By
 * default a syllable becomes a row of path, start in milliseconds, line number and text, separated
 * by tabs; --json and --lrc give the same lyrics in other forms. Rows go to the standard output
 * and messages about files that failed go to the error output, with exit code 1 for a failed file
 * and 2 for wrong usage.
 */
#include "support/MidiFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TagFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonavel::cli {
namespace {

using testsupport::ProcessOutput;

// Runs the tool to its end and returns exit code, output and error text. No home folder is set,
// unlike in the conversion tests.
ProcessOutput cli(std::vector<std::string> args) {
    args.insert(args.begin(), SONAVEL_CLI_PATH);
    return testsupport::runProgram(args);
}

// The expected text is in capitals although the song has "Hel", and the space after "LO" is kept,
// as it separates words. The two rows at 0 ms have no text but are still printed. rfind with
// position 0 matches at the very start only, so nothing may come before these rows.
TEST(LyricsCommand, PrintsTheSyllablesOfAKarWithTheirTimesAndLines) {
    testsupport::TempDir dir;
    const std::string kar = dir.file("love.kar");
    testsupport::karaokeSong().save(kar);
    const ProcessOutput output = cli({"lyrics", kar});
    EXPECT_EQ(output.exitCode, 0) << output.err;
    // 120 ticks a quarter note at 500000 µs: "\Hel" at tick 240 sounds at 1000 ms, on line 2.
    EXPECT_EQ(output.out.rfind(kar + "\t0\t1\t\n" + kar + "\t0\t1\t\n" + kar + "\t1000\t2\tHEL\n", 0), 0u)
        << output.out;
    EXPECT_NE(output.out.find(kar + "\t1500\t2\tLO \n"), std::string::npos);
}

// With changing tempo a tick has no fixed length, so the start times have to be summed up over the
// tempo sections. They are printed as whole milliseconds.
TEST(LyricsCommand, TimesFollowTheSongsTempoChanges) {
    testsupport::TempDir dir;
    const std::string song = dir.file("tempo.mid");
    testsupport::tempoChangeSong().save(song);
    const ProcessOutput output = cli({"lyrics", "--json", song});
    EXPECT_EQ(output.exitCode, 0) << output.err;
    EXPECT_NE(output.out.find("{\"startMs\": 8000, \"line\": 1, \"text\": \"LA4\"}"), std::string::npos)
        << output.out;
    EXPECT_NE(output.out.find("{\"startMs\": 10667, \"line\": 1, \"text\": \"LA5\"}"), std::string::npos);
}

TEST(LyricsCommand, LrcWritesOneTimeTaggedRowPerLine) {
    testsupport::TempDir dir;
    const std::string song = dir.file("star.mid");
    testsupport::lyricSong(1).save(song);
    const ProcessOutput output = cli({"lyrics", "--lrc", song});
    EXPECT_EQ(output.exitCode, 0) << output.err;
    // A row carries the start of its line in hundredths of a second, so 2500 ms becomes
    // [00:02.50]. The whole output is compared, and the "|" in the last row is part of the text
    // and not a line break.
    EXPECT_EQ(output.out, "[00:00.50]TWINKLE TWINKLE \n[00:02.50]LITTLE \n[00:03.50]STAR|HOW I WONDER\n");
}

TEST(LyricsCommand, ReadsEveryLyricSourceOfAudioSongsAndLyricFiles) {
    testsupport::TempDir dir;
    using testsupport::Bytes;
    // An MP3 whose ID3v2 tag holds synchronised lyrics in milliseconds; a line feed starts a line.
    Bytes sylt = testsupport::Id3v2Builder().sylt({{"Hel", 1000}, {"lo ", 1500}, {"\nworld", 2500}}).bytes();
    // The tag comes first and the audio frames follow, as ID3v2 sits at the start of a file.
    testsupport::appendBytes(sylt, testsupport::mpegFrames(40));
    const std::string syltSong = dir.file("sylt.mp3");
    testsupport::writeBytes(syltSong, sylt);
    // An MP3 with a Lyrics3 block of time-tagged lines, then an ID3v1 tag. The display reads
    // whole seconds of a time tag, and so does the command.
    Bytes tail = testsupport::mpegFrames(40);
    // The order matters: a Lyrics3 block is found from the end of the file, directly in front of
    // the ID3v1 tag.
    testsupport::appendBytes(tail, testsupport::lyrics3Block(
                                       {{"IND", "00"}, {"LYR", "[00:01.00]First line\r\n[00:03.50]Second"}}));
    testsupport::appendBytes(tail, testsupport::id3v1Tag("Song", "Singer", ""));
    const std::string lyrics3Song = dir.file("block.mp3");
    testsupport::writeBytes(lyrics3Song, tail);
    // A time-tagged lyric file.
    const std::string lrc = dir.file("LIRICA.LRC");
    testsupport::writeBytes(lrc, testsupport::bytesOf("[00:02.00]Only line\r\n"));

    // Three files in one call: the path at the start of a row tells whose lyrics they are.
    const ProcessOutput output = cli({"lyrics", syltSong, lyrics3Song, lrc});
    EXPECT_EQ(output.exitCode, 0) << output.err;
    for (const std::string& row : {syltSong + "\t1000\t1\tHEL\n", syltSong + "\t1500\t1\tLO \n",
                                   syltSong + "\t2500\t2\tWORLD\n", lyrics3Song + "\t1000\t1\tFIRST LINE\n",
                                   lyrics3Song + "\t3000\t2\tSECOND\n", lrc + "\t2000\t1\tONLY LINE\n"})
        EXPECT_NE(output.out.find(row), std::string::npos) << row << " in\n" << output.out;

    const std::string bare = dir.file("bare.mp3");
    testsupport::writeBytes(bare, testsupport::mpegFrames(10));
    // Neither file gives lyrics, but for different reasons, and both are named in the error
    // output: the first failure does not end the run.
    const ProcessOutput none = cli({"lyrics", bare, dir.file("gone.mp3")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find(bare + ": no lyrics"), std::string::npos) << none.err;
    EXPECT_NE(none.err.find("gone.mp3: cannot be read"), std::string::npos) << none.err;
}

TEST(LyricsCommand, SongsWithoutLyricsAndForeignFilesFailClearly) {
    testsupport::TempDir dir;
    const std::string mp3 = dir.file("song.mid");
    // A bare ID3v2 header under a .mid name: the content is checked and not only the ending.
    testsupport::writeBytes(mp3, {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0});
    const std::string plain = dir.file("plain.mid");
    testsupport::melodyVolumeSong().save(plain);
    const ProcessOutput output = cli({"lyrics", "--json", mp3, plain, dir.file("gone.kar")});
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_NE(output.err.find(mp3 + ": not a Standard MIDI File"), std::string::npos) << output.err;
    EXPECT_NE(output.err.find(plain + ": no lyrics"), std::string::npos);
    EXPECT_NE(output.err.find("gone.kar: the file could not be read"), std::string::npos);
    // With --json a failed file also gets an entry in the standard output, with an empty list of
    // syllables, so a reader of the JSON can see the failure without the error text.
    EXPECT_NE(output.out.find("\"ok\": false, \"error\": \"no lyrics\", \"syllables\": []"),
              std::string::npos)
        << output.out;
    // The two output forms exclude each other, which counts as wrong usage and not as a failed
    // file.
    EXPECT_EQ(cli({"lyrics", "--json", "--lrc", plain}).exitCode, 2);
    EXPECT_EQ(cli({"lyrics"}).exitCode, 2);
}

} // namespace
} // namespace sonavel::cli
