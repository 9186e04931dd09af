/*
 * Checks how SIGTERM and SIGINT end the program. The first two tests run the built program as a
 * child process, send it real signals and judge the wait status; the third raises the signal
 * inside the test process while a conversion runs, with QuitSignals linked to the shell's
 * exitOnSignal(). In all of them the handler has to be in place before the signal is sent, because
 * the default action would kill the process at once.
 */
#include "ui/support/WindowTest.h"

#include "core/app/TempFolder.h"
#include "support/AudioFixtures.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "ui/app/QuitSignals.h"
#include "ui/app/ShellController.h"
#include "ui/tuning/ConvertController.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace sonavel::uitest {
namespace {

using testsupport::ChildProcess;

// Guards against a hang; none of these is a timing requirement.
constexpr int kGuardMs = 20000;

std::map<std::string, std::string> headless(const fs::path& home) {
    return {{"SONAVEL_HOME", home.string()}, {"QT_QPA_PLATFORM", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};
}

// A folder that cannot be opened gives an empty list, because the error_code overload does not
// throw.
std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    return names;
}

TEST(QuitSignal, TermAndIntEndTheRealProgramInOrder) {
    for (int sig : {SIGTERM, SIGINT}) {
        shelltest::TempFolder home;
        ChildProcess app({SONAVEL_APP_PATH}, headless(home.path()));
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(app.waitUntilCatching(sig, kGuardMs)) << "no handler for signal " << sig;
        ASSERT_TRUE(app.signal(sig));
        const auto status = app.waitFor(kGuardMs);
        ASSERT_TRUE(status.has_value()) << "signal " << sig << " left the window running";
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << " instead of leaving";
        // 128 plus the signal number, as shells report it: 143 for SIGTERM (15) and 130 for SIGINT
        // (2).
        EXPECT_EQ(WEXITSTATUS(*status), 128 + sig);
        EXPECT_TRUE(entries(home.path() / "CONVERT").empty());
    }
}

TEST(QuitSignal, ASecondSignalEndsTheProgramAtOnce) {
    shelltest::TempFolder home;
    ChildProcess app({SONAVEL_APP_PATH}, headless(home.path()));
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.waitUntilCatching(SIGTERM, kGuardMs));
    ASSERT_TRUE(app.waitUntilCatching(SIGINT, kGuardMs));
    // Both arrive together when it resumes: the second one does not wait for the first.
    ASSERT_TRUE(app.signal(SIGSTOP));
    // Signals sent to a stopped process stay pending until SIGCONT, so the program gets no time to
    // finish leaving after the first.
    ASSERT_TRUE(app.signal(SIGTERM));
    ASSERT_TRUE(app.signal(SIGINT));
    ASSERT_TRUE(app.signal(SIGCONT));
    const auto status = app.waitFor(kGuardMs);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFSIGNALED(*status));
    // The order in which two pending signals are delivered is not fixed by the sending order, so
    // either may be the one that kills.
    EXPECT_TRUE(WTERMSIG(*status) == SIGTERM || WTERMSIG(*status) == SIGINT);
}

// In the window's own process: a signal during a conversion ends the program without a
// question, frees the engine, and leaves neither a result nor the encoder's output behind.
class QuitSignalWindowTest : public WindowTest {};

TEST_F(QuitSignalWindowTest, ASignalDuringAConversionLeavesNothingHalfWritten) {
    ASSERT_FALSE(testsupport::lamePath().empty()) << "the lame encoder is a build dependency";
    ASSERT_TRUE(startShell());
    testsupport::TempDir songs;
    const std::string song = songs.file("long.wav");
    ASSERT_TRUE(testsupport::writeWav(
        song, testsupport::tunedChord(440.0, testsupport::aMajorChord(), 20.0, 44100, 2)));
    auto* convert = window().controller<ui::ConvertController>();
    ASSERT_NE(convert, nullptr);
    // A fixed 440 Hz answer takes the place of measuring the song.
    convert->setMeasure([](const std::string&) { return core::PitchResult::success(440.0f, 1); });
    songRecord().CurrentSongPath = song;
    window().control<QAbstractButton>("CmdSolf(4)")->click();
    dialogs.answers = {ui::MessageAnswer::Yes}; // "Confermi ?"
    window().control<QAbstractButton>("Cmd_Convert")->click();
    ASSERT_TRUE(convert->converting());

    ui::QuitSignals quitSignals;
    ASSERT_TRUE(quitSignals.install());
    QObject::connect(&quitSignals, &ui::QuitSignals::received,
                     [this](int) { window().shell().exitOnSignal(); });
    std::raise(SIGTERM);
    QEventLoop loop;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Queued, so the loop ends from its own event handling, after the direct connection above has
    // run exitOnSignal().
    QObject::connect(&quitSignals, &ui::QuitSignals::received, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    guard.start(kGuardMs);
    loop.exec();

    EXPECT_EQ(quitCalls(), 1);
    // The one message is the question that started the conversion.
    EXPECT_EQ(dialogs.messages.size(), 1u) << "no question on the way out";
    EXPECT_TRUE(dialogs.waits.empty()) << "no closing pause";
    EXPECT_FALSE(shell().engine().isInitialised());
    // gtest calls TearDown() again after the body, so it has to bear a second call.
    TearDown(); // what main() does next: the window and its conversion go
    EXPECT_TRUE(entries(home() / "CONVERT").empty());
    EXPECT_FALSE(fs::exists(home() / "output.mp3"));
}

} // namespace
} // namespace sonavel::uitest
