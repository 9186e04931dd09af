// Faults while sonavel-cli converts: the disk fills (a file size limit on the process and its
// encoder), the output folder disappears, lame is killed, the source is cut short or
// rewritten while it is read. Each ends with a message naming the cause and leaves no
// partial or temporary file behind.
#include "support/AudioFixtures.h"
#include "support/ChildProcess.h"
#include "support/ProcessRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sonavel::cli {
namespace {

namespace fs = std::filesystem;
using testsupport::ChildProcess;
using testsupport::TempDir;

// Five minutes, used both for the wait for lame and for the wait for the cli to end.
constexpr int kGuardMs = 300000; // against a hang only

// What the fault lambdas and the later checks need to know about one run. `source` and `out` are
// filled in before the start; `lame` and `workFolder` are set by waitForEncoding() and keep their
// defaults when a fault has nothing to inject.
struct Running {
    pid_t lame = 0;
    fs::path workFolder; // the encoder's private folder
    std::string source;
    fs::path out;
};

// A folder that does not exist gives an empty list, because the error code keeps the iterator from
// throwing. The checks rely on this after the output folder has been removed.
std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    return names;
}

// Waits until `cli` runs lame and lame has written some MP3 data.
bool waitForEncoding(const ChildProcess& cli, Running& running) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (std::chrono::steady_clock::now() < end) {
        // Looks only at children of this cli, so that an encoder belonging to another process is
        // not taken for its own.
        for (pid_t lame : testsupport::childrenNamed(cli.pid(), "lame")) {
            std::error_code ec;
            // The encoder's working directory is its private folder, and /proc shows it as a link.
            // The link cannot be read once the process has gone, and the loop then simply tries
            // again.
            const fs::path cwd = fs::read_symlink("/proc/" + std::to_string(lame) + "/cwd", ec);
            // On an error file_size returns the largest value of its type, which is also greater
            // than 0, so `ec` has to be checked again after the call.
            if (!ec && fs::file_size(cwd / "output.mp3", ec) > 0 && !ec) {
                running.lame = lame;
                running.workFolder = cwd;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// One row of the table: how to start the cli, what to break while it runs, and what it must say
// about it.
struct Fault {
    const char* name;
    std::vector<std::string> prefix;            // runs the cli under this (a resource limit)
    std::function<void(const Running&)> inject; // while lame is encoding; none: nothing to do
    // The outer list is an "and", the inner one an "or". {{"long.wav"}, {"truncated", "read to its
    // end"}} needs the file name and either of the two phrases.
    std::vector<std::vector<std::string>> said; // from each group, one appears in the message
};

TEST(ConversionFault, EachFaultIsNamedAndLeavesNothingBehind) {
    if (testsupport::lamePath().empty() || testsupport::findOnPath("prlimit").empty())
        GTEST_SKIP() << "needs lame and prlimit";
    // The size limit is inherited by child processes, so it covers lame as well as the cli. That
    // fault strikes by itself once a file reaches 150000 bytes, and so it has no inject function.
    const std::vector<Fault> faults = {
        {"disk full", {"prlimit", "--fsize=150000", "--"}, nullptr, {{"disk is full"}, {"size limit"}}},
        {"output folder removed",
         {},
         [](const Running& r) { fs::remove_all(r.out); },
         {{"disappeared during the conversion"}}},
        {"lame killed", {}, [](const Running& r) { ::kill(r.lame, SIGKILL); }, {{"signal 9"}, {"SIGKILL"}}},
        {"source truncated",
         {},
         [](const Running& r) { ASSERT_EQ(::truncate(r.source.c_str(), 200000), 0); },
         {{"long.wav"}, {"truncated", "read to its end"}}},
        {"source rewritten in place",
         {},
         [](const Running& r) {
             // The new content is 1 s long in place of 40 s, so the reader runs out of data long
             // before the length it started with.
             ASSERT_TRUE(testsupport::writeWav(r.source, testsupport::sine(220.0, 1.0, 44100, 2)));
         },
         {{"long.wav"}, {"truncated", "read to its end"}}},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        TempDir home, songs, out;
        Running running;
        running.source = songs.file("long.wav");
        running.out = out.path() / "result";
        // A folder inside the temporary one, so that a fault can remove it without taking away the
        // TempDir itself.
        fs::create_directories(running.out);
        // 40 s of sound keep lame busy long enough for the fault to strike in the middle of the
        // encoding.
        ASSERT_TRUE(
            testsupport::writeWav(running.source, testsupport::tunedChord(440.0, testsupport::aMajorChord(),
                                                                          40.0, 44100, 2, 0.4f)));

        std::vector<std::string> argv = fault.prefix;
        for (const std::string& a : {std::string(SONAVEL_CLI_PATH), std::string("convert"),
                                     std::string("--target"), std::string("432"), std::string("--force"),
                                     std::string("--out"), running.out.string(), running.source})
            argv.push_back(a);
        // The prefix comes first in argv, so with prlimit it is prlimit that starts the cli. The
        // home folder is passed to this child alone.
        ChildProcess cli(argv, {{"SONAVEL_HOME", home.path().string()}});
        ASSERT_TRUE(cli.started());
        if (fault.inject) {
            ASSERT_TRUE(waitForEncoding(cli, running)) << cli.errorText();
            fault.inject(running);
        }
        const auto status = cli.waitFor(kGuardMs);
        ASSERT_TRUE(status.has_value()) << "the conversion did not end";
        // The cli must end by itself with code 1. Going over a file size limit raises SIGXFSZ,
        // whose default action would end the process by signal instead.
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 1);
        const std::string err = cli.errorText();
        for (const auto& group : fault.said) {
            bool found = false;
            for (const std::string& words : group)
                found = found || err.find(words) != std::string::npos;
            EXPECT_TRUE(found) << "missing \"" << group.front() << "\" in: " << err;
        }
        EXPECT_TRUE(filesIn(running.out).empty());
        EXPECT_TRUE(filesIn(home.path() / "CONVERT").empty());
        // Empty when nothing was injected, since waitForEncoding() was not called and the folder
        // is not known.
        if (!running.workFolder.empty()) {
            EXPECT_FALSE(fs::exists(running.workFolder)) << "the encoder's folder is left";
        }

        // And the next conversion works.
        const std::string shortSong = songs.file("short.wav");
        ASSERT_TRUE(testsupport::writeWav(
            shortSong, testsupport::tunedChord(440.0, testsupport::aMajorChord(), 2.0, 44100, 2, 0.4f)));
        // Needed after the fault that removed the folder; in the other cases it still exists and
        // the call changes nothing.
        fs::create_directories(running.out);
        ::setenv("SONAVEL_HOME", home.path().c_str(), 1);
        const auto again = testsupport::runProgram({SONAVEL_CLI_PATH, "convert", "--target", "432", "--force",
                                                    "--out", running.out.string(), shortSong});
        ::unsetenv("SONAVEL_HOME");
        EXPECT_EQ(again.exitCode, 0) << again.err;
        // The full list is compared, so a leftover of the failed run would show up here too.
        EXPECT_EQ(filesIn(running.out), std::vector<std::string>{"432 Hz-short.wav"});
    }
}

} // namespace
} // namespace sonavel::cli
