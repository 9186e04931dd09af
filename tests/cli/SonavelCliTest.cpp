/*
 * Tests the general behaviour of the command line program: version and help text, exit codes, the
 * pitch and check commands, and their JSON form. Each call starts the program and captures
 * standard output, standard error and the exit code separately, because results go to the first
 * and plain-text failures to the second. Exit code 0 means success, 1 that at least one file
 * failed and 2 wrong usage; a failed file does not stop the ones after it.
 */
#include "support/AudioFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace sonavel::cli {
namespace {

using testsupport::ProcessOutput;
using testsupport::TempDir;

ProcessOutput cli(std::vector<std::string> args) {
    args.insert(args.begin(), SONAVEL_CLI_PATH);
    return testsupport::runProgram(args);
}

TEST(SonavelCli, VersionAndHelp) {
    const ProcessOutput version = cli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(version.out.rfind("sonavel-cli ", 0), 0u) << version.out;
    const ProcessOutput help = cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("pitch [--json] FILE..."), std::string::npos);
    EXPECT_NE(help.out.find("check [--json] FILE..."), std::string::npos);
    EXPECT_EQ(cli({"pitch", "--help"}).exitCode, 0);
}

TEST(SonavelCli, WrongUsageExitsWith2AndPrintsNothingOnStandardOutput) {
    // Covers no command, an unknown command, a command without files, an unknown option and an
    // option placed before the command.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"bogus"}, {"pitch"}, {"check", "--json"}, {"pitch", "--bogus", "a.wav"}, {"--json", "pitch"},
    };
    for (const auto& args : cases) {
        const ProcessOutput output = cli(args);
        EXPECT_EQ(output.exitCode, 2) << testing::PrintToString(args);
        EXPECT_TRUE(output.out.empty()) << output.out;
        EXPECT_NE(output.err.find("Usage: sonavel-cli"), std::string::npos) << output.err;
    }
}

TEST(SonavelCli, MissingFilesReportTheWindowsMessageAndExit1) {
    TempDir dir;
    const std::string missing = dir.file("gone.mp3");
    for (const std::string command : {"pitch", "check"}) {
        // After -- the remaining words count as file names, so -dash.wav is reported as a missing
        // file with exit code 1 and not as an unknown option with exit code 2.
        const ProcessOutput output = cli({command, missing, "--", "-dash.wav"});
        EXPECT_EQ(output.exitCode, 1);
        EXPECT_TRUE(output.out.empty()) << output.out;
        EXPECT_NE(output.err.find("Source audio file was not found. " + missing), std::string::npos)
            << output.err;
        EXPECT_NE(output.err.find("Source audio file was not found. -dash.wav"), std::string::npos)
            << output.err;
    }
}

TEST(SonavelCli, JsonListsEveryFileWithItsError) {
    TempDir dir;
    const std::string missing = dir.file("quote\"d.wav");
    // The second argument is an existing folder, which must be reported with the same message as a
    // missing file.
    const ProcessOutput output = cli({"pitch", "--json", missing, dir.path().string()});
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_EQ(output.out.front(), '[');
    EXPECT_EQ(output.out.substr(output.out.size() - 2), "]\n");
    // The name holds a quotation mark, so the JSON path must show it with a backslash in front.
    EXPECT_NE(
        output.out.find(R"("path": ")" + dir.file("quote\\\"d.wav") + R"(", "ok": false, "errorNumber": 53)"),
        std::string::npos)
        << output.out;
    EXPECT_NE(
        output.out.find("\"message\": \"Source audio file was not found. " + dir.path().string() + "\""),
        std::string::npos)
        << output.out;
}

class SonavelCliFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::writeWav(m_song440,
                                          testsupport::tunedChord(440.0, testsupport::aMajorChord(), 4.0)));
        ASSERT_TRUE(testsupport::writeWav(m_song432,
                                          testsupport::tunedChord(432.0, testsupport::aMajorChord(), 4.0)));
    }
    // Declared first so that the folder exists when the paths below are built and is destroyed
    // after them.
    TempDir m_dir;
    std::string m_song440 = m_dir.file("a440.wav");
    std::string m_song432 = m_dir.file("a432.wav");
};

TEST_F(SonavelCliFiles, PitchPrintsPathCaptionAndBestReferencePerFile) {
    const ProcessOutput output = cli({"pitch", m_song440, m_song432});
    EXPECT_EQ(output.exitCode, 0) << output.err;
    EXPECT_TRUE(output.err.empty()) << output.err;
    const std::regex lines(m_song440 + "\t44[01]\t44[01]\\.\\d{5}\n" + m_song432 +
                           "\t43[12]\t43[12]\\.\\d{5}\n");
    EXPECT_TRUE(std::regex_match(output.out, lines)) << output.out;
}

TEST_F(SonavelCliFiles, CheckGoesOnAfterAFailureAndExits1) {
    const std::string missing = m_dir.file("missing.wav");
    // The missing file stands in the middle, so the line for the 440 Hz song proves that the run
    // went on.
    const ProcessOutput output = cli({"check", m_song432, missing, m_song440});
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_TRUE(std::regex_match(output.out, std::regex(m_song432 + "\t43[12]\tFrequenza 432Hertz\n" +
                                                        m_song440 + "\t44[01]\tFrequenza 440Hertz\n")))
        << output.out;
    EXPECT_EQ(output.err, missing + ": Source audio file was not found. " + missing + "\n");
}

TEST_F(SonavelCliFiles, CheckJsonCarriesTheVerdict) {
    const ProcessOutput output = cli({"check", "--json", m_song432});
    EXPECT_EQ(output.exitCode, 0) << output.err;
    EXPECT_TRUE(std::regex_search(
        output.out, std::regex(R"("ok": true, "caption": "43[12]", "bestReference": 43[12]\.\d{5}, )"
                               R"("tuning": "432", "verdict": "Frequenza 432Hertz"\})")))
        << output.out;
}

} // namespace
} // namespace sonavel::cli
