// sonavel-cli convert: usage, the 440 Hz refusal and --force, --out and -j with several
// files, the default CONVERT folder, exit codes, and Ctrl-C leaving no partial file.
#include "support/ArchiveFixtures.h"
#include "support/AudioFixtures.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <vector>

// Read by the interrupt test, which builds the child's environment itself.
extern char** environ;

namespace sonavel::cli {
namespace {

namespace fs = std::filesystem;
using testsupport::ProcessOutput;
using testsupport::TempDir;

// Compared word for word with the program's message, so the text here must change together with
// it.
const std::string kRefusal = "La frequenza del brano, è diversa di 440Hertz, la conversione non è possibile.";

// Runs the tool to its end with the given arguments, putting its path in front, and returns exit
// code and output. The child sees the SONAVEL_HOME that the fixture has set.
ProcessOutput cli(std::vector<std::string> args) {
    args.insert(args.begin(), SONAVEL_CLI_PATH);
    return testsupport::runProgram(args);
}

// Writes an A major chord tuned to `referenceHz`, which is what the tool's check for 440 Hz goes
// by: 432.0 makes a song that is refused, 440.0 one that is accepted.
std::string song(const TempDir& dir, const std::string& name, double referenceHz, double seconds = 3.0) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(testsupport::writeWav(
        path, testsupport::tunedChord(referenceHz, testsupport::aMajorChord(), seconds, 44100, 2, 0.4f)));
    return path;
}

// Sorted, because the order of a directory iterator is unspecified and the tests compare whole
// lists. A folder that does not exist counts as empty, so the checks on CONVERT hold whether or
// not the tool has created it.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Points the tool at a fresh home folder for each test, so its default CONVERT folder starts out
// empty. Without lame the tests are skipped; TearDown still runs then, and unsetting a variable
// that is not set does no harm.
class ConvertCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (testsupport::lamePath().empty())
            GTEST_SKIP() << "lame is not installed";
        ::setenv("SONAVEL_HOME", home.path().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("SONAVEL_HOME"); }
    TempDir home;
    TempDir songs;
};

// A plain TEST without the fixture, so usage is checked even where lame is not installed.
TEST(ConvertCommandUsage, WrongUsageExitsWith2) {
    // Besides missing arguments and an unknown option, the cases cover a target that is not
    // offered (433) and job counts that are zero or no number.
    const std::vector<std::vector<std::string>> cases = {
        {"convert"},
        {"convert", "a.wav"},
        {"convert", "--target", "433", "a.wav"},
        {"convert", "--target"},
        {"convert", "--target", "432"},
        {"convert", "--target", "432", "-j", "0", "a.wav"},
        {"convert", "--target", "432", "-j", "x", "a.wav"},
        {"convert", "--target", "432", "--out"},
        {"convert", "--target", "432", "--bogus", "a.wav"},
    };
    for (const auto& args : cases) {
        const ProcessOutput output = cli(args);
        EXPECT_EQ(output.exitCode, 2) << testing::PrintToString(args);
        EXPECT_NE(output.err.find("Usage: sonavel-cli convert"), std::string::npos) << output.err;
    }
    EXPECT_EQ(cli({"convert", "--help"}).exitCode, 0);
}

TEST_F(ConvertCommand, RefusesASongNotAt440UnlessForced) {
    const std::string tuned432 = song(songs, "low.wav", 432.0);
    const ProcessOutput refused = cli({"convert", "--target", "528", tuned432});
    EXPECT_EQ(refused.exitCode, 1);
    // The message is prefixed with the path as it was given, so that a refusal can be matched to
    // its file when several are converted.
    EXPECT_NE(refused.err.find(tuned432 + ": " + kRefusal), std::string::npos) << refused.err;
    EXPECT_TRUE(filesIn(home.path() / "CONVERT").empty());

    const ProcessOutput forced = cli({"convert", "--target", "528", "--force", tuned432});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(filesIn(home.path() / "CONVERT"), std::vector<std::string>{"528 Hz-low.wav"});
}

// Without --force the archive is turned down as well. The result takes the archive's base name but
// is an MP3, while a WAV song keeps its .wav ending.
TEST_F(ConvertCommand, AnArchiveIsConvertedAsTheMixOfItsTracks) {
    const std::string archive = testsupport::writeSongArchive(songs.path().string(), "song", 3.0);
    ASSERT_FALSE(archive.empty());
    const ProcessOutput refused = cli({"convert", "--target", "432", archive});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(archive + ": "), std::string::npos) << "named as the archive\n" << refused.err;
    const ProcessOutput forced = cli({"convert", "--target", "432", "--force", archive});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(filesIn(home.path() / "CONVERT"), std::vector<std::string>{"432 Hz-song.mp3"});
    // A bound well above a bare header, to show that sound was written for the 3 s of the song.
    EXPECT_GT(fs::file_size(home.path() / "CONVERT" / "432 Hz-song.mp3"), 10000u);
}

TEST_F(ConvertCommand, ConvertsSeveralFilesInParallelIntoOut) {
    TempDir out;
    // The third song is tuned to 441 Hz and still converts without --force, so the check for 440
    // Hz allows a deviation of at least 1 Hz.
    const std::vector<std::string> files = {song(songs, "one.wav", 440.0), song(songs, "two.wav", 440.0),
                                            song(songs, "three.wav", 441.0)};
    const std::string missing = songs.file("missing.mp3");
    // The missing file stands second, with valid ones on both sides, so a run that stopped at the
    // first failure would leave out "two" and "three". The call also uses the --target=432
    // spelling.
    const ProcessOutput output = cli({"convert", "--target=432", "-j", "2", "--out", out.path().string(),
                                      files[0], missing, files[1], files[2]});
    EXPECT_EQ(output.exitCode, 1); // the missing file fails; the others are still converted
    EXPECT_NE(output.err.find(missing), std::string::npos) << output.err;
    EXPECT_EQ(filesIn(out.path()),
              (std::vector<std::string>{"432 Hz-one.wav", "432 Hz-three.wav", "432 Hz-two.wav"}));
    EXPECT_NE(output.out.find("432 Hz-two.wav"), std::string::npos);
    EXPECT_TRUE(filesIn(home.path() / "CONVERT").empty());

    // Converts the first song again into the same folder, this time with the -j2 spelling. The
    // name is already taken, and the count below stays at 3.
    const ProcessOutput again =
        cli({"convert", "--target", "432", "-j2", "--out", out.path().string(), files[0]});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(filesIn(out.path()).size(), 3u);
}

TEST_F(ConvertCommand, InterruptStopsAndLeavesNoPartialFile) {
    // 120 s of sound, so that the conversion is still running when the signal arrives.
    const std::string longSong = song(songs, "long.wav", 440.0, 120.0);
    std::vector<std::string> args = {SONAVEL_CLI_PATH, "convert", "--target", "432",
                                     "--force",        "-j",      "1",        longSong};
    // The pointers lead into the strings of `args`, which must not be changed or resized until the
    // spawn; `envp` depends on `env` in the same way.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // The tool's temporary folder goes into a folder of this test's own, so that another
    // conversion running beside it cannot be taken for this one.
    const testsupport::TempDir tmp;
    // The new TMPDIR replaces an inherited one instead of standing beside it, because it is not
    // defined which of two entries with one name a program would read.
    std::vector<std::string> env = {"TMPDIR=" + tmp.path().string()};
    for (char** e = environ; *e; ++e)
        if (std::string_view(*e).rfind("TMPDIR=", 0) != 0)
            env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    // Started directly and not through cli(), which waits for the end: the test needs the pid
    // while the tool is running.
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()), 0);
    // Interrupt once the encoder has started writing its private output.
    const auto busy = [&] {
        for (const auto& entry : fs::directory_iterator(tmp.path()))
            if (entry.path().filename().string().rfind("sonavel-convert-", 0) == 0 &&
                fs::exists(entry.path() / "output.mp3"))
                return true;
        return false;
    };
    // Waits 10 s at most (2000 times 5 ms). If the encoder was not seen by then, the signal is
    // sent anyway and the checks below decide.
    for (int i = 0; i < 2000 && !busy(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The tool has to handle the signal and exit by itself; being ended by SIGINT would not count
    // as an exit.
    ASSERT_TRUE(WIFEXITED(status));
    // 130 is the shell's convention for an interrupt, 128 plus signal number 2.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_TRUE(filesIn(home.path() / "CONVERT").empty());
}

} // namespace
} // namespace sonavel::cli
