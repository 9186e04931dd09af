/*
 * Checks the --precise option of the pitch command by running the program on synthesised WAV
 * chords whose tuning is known. A fixture writes three files, tuned to 440 Hz, tuned to 437.3 Hz
 * and silent, and the tests compare output, errors and exit code with text built from those paths.
 * The option may only add to the plain output, so some tests also run the command without it.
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

class PitchPrecise : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs on a file that was
    // not written.
    void SetUp() override {
        ASSERT_TRUE(testsupport::writeWav(m_song440,
                                          testsupport::tunedChord(440.0, testsupport::aMajorChord(), 4.0)));
        ASSERT_TRUE(testsupport::writeWav(
            m_song437, testsupport::tunedChord(437.3, testsupport::aMajorChord(), 4.0, 48000, 2)));
        ASSERT_TRUE(testsupport::writeWav(m_silent, testsupport::silence(3.0)));
    }
    // Must stay declared before the paths, because members are initialised in declaration order
    // and the paths call m_dir.file().
    TempDir m_dir;
    std::string m_song440 = m_dir.file("a440.wav");
    std::string m_song437 = m_dir.file("a437.wav");
    std::string m_silent = m_dir.file("silent.wav");
};

TEST_F(PitchPrecise, AddsTwoColumnsAfterTheUnchangedOnes) {
    const ProcessOutput plain = cli({"pitch", m_song440, m_song437, m_silent});
    const ProcessOutput precise = cli({"pitch", "--precise", m_song440, m_song437, m_silent});
    EXPECT_EQ(precise.exitCode, 0) << precise.err;
    EXPECT_TRUE(precise.err.empty()) << precise.err;
    // The caption and best reference may land on either of two neighbouring whole hertz, but the
    // precise value is fixed: 1200 * log2(437.3 / 440) is about -10.66, printed as -10.7 cents.
    // Silence gives a dash and a reason in the two added columns.
    const std::regex lines(m_song440 + "\t44[01]\t44[01]\\.\\d{5}\t440\\.00\t0\\.0\n" + m_song437 +
                           "\t43[78]\t43[78]\\.\\d{5}\t437\\.30\t-10\\.7\n" + m_silent +
                           "\t440\t440\\.00000\t-\tno tuning could be read\n");
    EXPECT_TRUE(std::regex_match(precise.out, lines)) << precise.out;

    // Each line starts with exactly what the command prints without --precise.
    std::string withoutPrecise;
    // Matches only the last two columns, since a newline must follow the second one.
    std::regex extra("\t[^\t\n]+\t[^\t\n]+\n");
    withoutPrecise = std::regex_replace(precise.out, extra, "\n");
    EXPECT_EQ(withoutPrecise, plain.out);
}

TEST_F(PitchPrecise, JsonGainsPreciseA4AndCentsFrom440OrSaysNoTuningCouldBeRead) {
    const ProcessOutput output = cli({"pitch", "--json", "--precise", m_song437, m_silent});
    EXPECT_EQ(output.exitCode, 0) << output.err;
    EXPECT_TRUE(std::regex_search(
        output.out, std::regex(R"("ok": true, "caption": "43[78]", "bestReference": 43[78]\.\d{5}, )"
                               R"("preciseA4": 437\.30, "centsFrom440": -10\.7\})")))
        << output.out;
    EXPECT_NE(output.out.find(R"("caption": "440", "bestReference": 440.00000, "preciseA4": null, )"
                              R"("centsFrom440": null, "precise": "no tuning could be read"})"),
              std::string::npos)
        << output.out;
    const ProcessOutput plainJson = cli({"pitch", "--json", m_song437});
    EXPECT_EQ(plainJson.out.find("precise"), std::string::npos) << plainJson.out;
}

TEST_F(PitchPrecise, OnlyThePitchCommandTakesIt) {
    // The song is a readable file, so exit code 2 points at the option.
    const ProcessOutput check = cli({"check", "--precise", m_song440});
    EXPECT_EQ(check.exitCode, 2);
    EXPECT_TRUE(check.out.empty()) << check.out;
    EXPECT_NE(check.err.find("unknown option '--precise'"), std::string::npos) << check.err;
}

TEST_F(PitchPrecise, AFailedFileStillFailsTheWayItDoesWithout) {
    const std::string missing = m_dir.file("gone.mp3");
    const ProcessOutput output = cli({"pitch", "--precise", missing, m_song440});
    EXPECT_EQ(output.exitCode, 1);
    EXPECT_EQ(output.err, missing + ": Source audio file was not found. " + missing + "\n");
    EXPECT_TRUE(
        std::regex_match(output.out, std::regex(m_song440 + "\t44[01]\t44[01]\\.\\d{5}\t440\\.00\t0\\.0\n")))
        << output.out;
}

} // namespace
} // namespace sonavel::cli
