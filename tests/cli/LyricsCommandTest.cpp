#include "support/MidiFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonavel::cli {
namespace {

using testsupport::ProcessOutput;

ProcessOutput cli(std::vector<std::string> args) {
    args.insert(args.begin(), SONAVEL_CLI_PATH);
    return testsupport::runProgram(args);
}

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
    EXPECT_EQ(output.out, "[00:00.50]TWINKLE TWINKLE \n[00:02.50]LITTLE \n[00:03.50]STAR|HOW I WONDER\n");
}

TEST(LyricsCommand, SongsWithoutLyricsAndForeignFilesFailClearly) {
    testsupport::TempDir dir;
    const std::string mp3 = dir.file("song.mid");
    testsupport::writeBytes(mp3, {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0});
    const std::string plain = dir.file("plain.mid");
    testsupport::melodyVolumeSong().save(plain);
    const ProcessOutput output = cli({"lyrics", "--json", mp3, plain, dir.file("gone.kar")});
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_NE(output.err.find(mp3 + ": not a Standard MIDI File"), std::string::npos) << output.err;
    EXPECT_NE(output.err.find(plain + ": no lyrics"), std::string::npos);
    EXPECT_NE(output.err.find("gone.kar: the file could not be read"), std::string::npos);
    EXPECT_NE(output.out.find("\"ok\": false, \"error\": \"no lyrics\", \"syllables\": []"),
              std::string::npos)
        << output.out;
    EXPECT_EQ(cli({"lyrics", "--json", "--lrc", plain}).exitCode, 2);
    EXPECT_EQ(cli({"lyrics"}).exitCode, 2);
}

} // namespace
} // namespace sonavel::cli
