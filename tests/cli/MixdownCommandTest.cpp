/*
 * Runs the command line program as a child process and checks its mixdown command from outside:
 * exit code, console text and the WAV file left on disk. Archives are made fresh in a temporary
 * folder for each test. Exit code 2 stands for wrong arguments and 1 for an archive that cannot be
 * used.
 */
#include "support/ArchiveFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sonavel::cli {
namespace {

using testsupport::ProcessOutput;
namespace fs = std::filesystem;

ProcessOutput cli(std::vector<std::string> args) {
    args.insert(args.begin(), SONAVEL_CLI_PATH);
    return testsupport::runProgram(args);
}

TEST(MixdownCommand, MixesAnArchiveIntoAWavFile) {
    const testsupport::TempDir dir;
    const std::string archive = testsupport::writeSongArchive(dir.path().string(), "song", 1.0);
    ASSERT_FALSE(archive.empty());
    const std::string out = dir.file("mix.wav");
    const ProcessOutput run = cli({"mixdown", "--volumes", "1,64,127", "--out", out, archive});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("3 tracks"), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(out));
    // The expected size is 44 header bytes plus 44100 frames of 4 bytes for the one-second song,
    // 176444 bytes in total.
    EXPECT_EQ(fs::file_size(out), 44u + 44100u * 4u);
}

TEST(MixdownCommand, WrongUsageAndBadArchivesFailWithAReasonAndNoFile) {
    const testsupport::TempDir dir;
    const std::string archive = testsupport::writeSongArchive(dir.path().string(), "song", 0.5);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    const std::string out = dir.file("x.wav");
    // This archive exists but holds noise, so it fails on its content, while missing.KZB is left
    // uncreated; both must give exit code 1.
    testsupport::writeBytes(dir.file("bad.KZB"), testsupport::randomBytes(100, 1));
    for (const Case& c :
         {Case{{"mixdown"}, 2}, Case{{"mixdown", "--volumes", "0,5", archive}, 2},
          Case{{"mixdown", "--volumes", "1,2,3,4", archive}, 2},
          Case{{"mixdown", "--volumes", "a", archive}, 2}, Case{{"mixdown", "--bogus", archive}, 2},
          Case{{"mixdown", "--out", out, dir.file("bad.KZB")}, 1},
          Case{{"mixdown", "--out", out, dir.file("missing.KZB")}, 1}}) {
        const ProcessOutput run = cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args.back() << "\n" << run.err;
        EXPECT_FALSE(run.err.empty());
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
} // namespace sonavel::cli
