#include "support/AudioFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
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
    EXPECT_EQ(version.out.rfind("sonavel-cli ", 0), 0u) << version.out;
    const ProcessOutput help = cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("pitch [--json] FILE..."), std::string::npos);
    EXPECT_NE(help.out.find("check [--json] FILE..."), std::string::npos);
    EXPECT_EQ(cli({"pitch", "--help"}).exitCode, 0);
}

TEST(SonavelCli, WrongUsageExitsWith2AndPrintsNothingOnStandardOutput) {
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
    const ProcessOutput output = cli({"pitch", "--json", missing, dir.path().string()});
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_EQ(output.out.front(), '[');
    EXPECT_EQ(output.out.substr(output.out.size() - 2), "]\n");
    EXPECT_NE(
        output.out.find(R"("path": ")" + dir.file("quote\\\"d.wav") + R"(", "ok": false, "errorNumber": 53)"),
        std::string::npos)
        << output.out;
    EXPECT_NE(
        output.out.find("\"message\": \"Source audio file was not found. " + dir.path().string() + "\""),
        std::string::npos)
        << output.out;
}

} // namespace
} // namespace sonavel::cli
