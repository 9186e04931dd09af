// Faults during the window's conversion (the real pipeline and encoder): lame killed and the
// CONVERT folder removed while it runs. The message names the cause, nothing is left in
// CONVERT or beside it, and the window converts again afterwards (making CONVERT anew).
#include "ui/support/WindowTest.h"

#include "support/AudioFixtures.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "ui/tuning/ConvertController.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace sonavel::uitest {
namespace {

namespace fs = std::filesystem;

constexpr int kGuardMs = 300000; // against a hang only

class ConversionFaultWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_FALSE(testsupport::lamePath().empty()) << "the lame encoder is a build dependency";
        ASSERT_TRUE(startShell());
        m_convert = window().controller<ui::ConvertController>();
        ASSERT_NE(m_convert, nullptr);
        // The measurement is replaced by a fixed 440 Hz, so the songs pass the frequency check
        // without being analysed and only the conversion itself is real.
        m_convert->setMeasure([](const std::string&) { return core::PitchResult::success(440.0f, 1); });
        window().control<QAbstractButton>("CmdSolf(4)")->click();
    }
    // Old messages are cleared so that the confirmation is messages[0] and the ending messages[1],
    // the positions the test reads.
    void startConverting(const std::string& song) {
        songRecord().CurrentSongPath = song;
        dialogs.messages.clear();
        dialogs.answers = {ui::MessageAnswer::Yes}; // "Confermi ?"
        window().control<QAbstractButton>("Cmd_Convert")->click();
    }
    // Runs the window until `done` holds or the guard runs out.
    bool runUntil(const std::function<bool()>& done) {
        // Polls `done` every 5 ms inside a nested event loop, so the window's own events keep
        // being handled meanwhile. The result is a last call of `done`, not the reason the loop
        // ended, so `done` must give the same answer when asked again.
        QEventLoop loop;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (done())
                loop.quit();
        });
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        tick.start(5);
        guard.start(kGuardMs);
        loop.exec();
        return done();
    }
    std::vector<std::string> convertFolder() const {
        std::vector<std::string> names;
        std::error_code ec;
        // With the error_code overload a missing CONVERT gives an empty list instead of an
        // exception, which matters after the fault that removes the folder.
        for (const auto& e : fs::directory_iterator(home() / "CONVERT", ec))
            names.push_back(e.path().filename().string());
        return names;
    }
    std::string song(const std::string& name, double seconds) {
        const std::string path = m_songs.file(name);
        EXPECT_TRUE(testsupport::writeWav(
            path, testsupport::tunedChord(440.0, testsupport::aMajorChord(), seconds, 44100, 2, 0.4f)));
        return path;
    }
    ui::ConvertController* m_convert = nullptr;
    testsupport::TempDir m_songs;
};

TEST_F(ConversionFaultWindowTest, EachFaultIsNamedAndTheWindowConvertsAgain) {
    const struct {
        const char* name;
        std::function<void(pid_t lame)> inject;
        const char* said;
    } faults[] = {
        {"lame killed", [](pid_t lame) { ::kill(lame, SIGKILL); }, "(SIGKILL)"},
        {"CONVERT removed", [this](pid_t) { fs::remove_all(home() / "CONVERT"); },
         "disappeared during the conversion"},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        startConverting(song("long.wav", 40.0));
        ASSERT_TRUE(m_convert->converting());
        pid_t lame = 0;
        // Waits until lame runs as a child of this process and output.mp3 holds data, so the fault
        // strikes in the middle of encoding. `ec` has to be tested too: for a missing file
        // file_size returns the largest possible value, which is also greater than 0.
        ASSERT_TRUE(runUntil([&] {
            const auto found = testsupport::childrenNamed(::getpid(), "lame");
            std::error_code ec;
            if (!found.empty() && fs::file_size(home() / "output.mp3", ec) > 0 && !ec)
                lame = found.front();
            return lame != 0;
        }));
        fault.inject(lame);
        ASSERT_TRUE(runUntil([&] { return !m_convert->converting(); }));
        ASSERT_EQ(dialogs.messages.size(), 2u);
        EXPECT_TRUE(dialogs.messages[1].text.contains(QString::fromUtf8(fault.said)))
            << dialogs.messages[1].text.toStdString();
        EXPECT_EQ(dialogs.messages[1].icon, ui::MessageIcon::Error);
        EXPECT_TRUE(convertFolder().empty());
        EXPECT_FALSE(fs::exists(home() / "output.mp3"));
        EXPECT_FALSE(songRecord().AudioBusy);

        // The same window must convert again straight away. In the second round CONVERT has just
        // been deleted, so finding the result there also shows that the folder was created again.
        startConverting(song("short.wav", 2.0));
        ASSERT_TRUE(runUntil([&] { return !m_convert->converting(); }));
        ASSERT_EQ(dialogs.messages.size(), 2u);
        EXPECT_EQ(dialogs.messages[1].text, QStringLiteral("Fatto!"));
        EXPECT_EQ(convertFolder(), std::vector<std::string>{"432 Hz-short.wav"});
        // Without this the result would still lie in CONVERT when the next round starts, and the
        // check for an empty folder would no longer speak for that round alone.
        fs::remove(home() / "CONVERT" / "432 Hz-short.wav");
    }
}

} // namespace
} // namespace sonavel::uitest
