/*
 * Checks that a song handed over from outside goes through the window's own load button, with the
 * file dialog answered in advance. Each test wraps the fixture's scripted dialogs in an
 * OpenWithDialogs and builds its own shell on the wrapper. A request that reaches the scripted
 * dialogs is therefore one the wrapper did not answer itself.
 */
#include "support/AudioFixtures.h"
#include "support/TempDir.h"
#include "ui/app/OpenWithDialogs.h"
#include "ui/support/WindowTest.h"

#include <QAbstractButton>

namespace sonavel::uitest {
namespace {

// `sonavel SONG`: the window's LOAD FILE runs with its dialog answered by the song.
class OpenWithTest : public WindowTest {
protected:
    std::string song(const std::string& name) {
        const std::string path = songs.file(name);
        EXPECT_TRUE(testsupport::writeWav(path, testsupport::silence(0.5, 44100, 2)));
        return path;
    }
    bool enabled(ui::MainWindow& w, const char* name) { return w.control(name)->isEnabled(); }

    testsupport::TempDir songs;
};

TEST_F(OpenWithTest, LoadsTheSongAsLoadFileWouldWithoutPlayingOrAsking) {
    const std::string path = song("Open Me.wav");
    // Declared before the shell, so it is destroyed after it.
    ui::OpenWithDialogs openWith(dialogs);
    ui::Shell shell(openWith, core::defaultEngineModules(), [] {});
    ASSERT_TRUE(shell.start());
    ui::MainWindow& w = *shell.window();

    ASSERT_TRUE(openWith.loadSong(w, QString::fromStdString(path)));
    EXPECT_EQ(shell.model().session.song().CurrentSongPath, path);
    EXPECT_EQ(shell.model().session.song().SongTitle, "Open Me");
    EXPECT_TRUE(enabled(w, "CmdPlw"));
    EXPECT_EQ(shell.model().session.song().PlaybackHandle, 0u) << "nothing plays until Play";
    EXPECT_TRUE(dialogs.fileRequests.empty()) << "no dialog was shown";
    EXPECT_TRUE(dialogs.messages.empty());

    // The next LOAD FILE asks the user again.
    ASSERT_TRUE(w.control<QAbstractButton>("CmdStw")->isEnabled());
    w.control<QAbstractButton>("CmdStw")->click();
    // An empty optional stands for a cancelled dialog. The single request recorded below shows
    // that the handed-over song answered one load and was then used up.
    dialogs.files.push_back(std::nullopt);
    w.control<QAbstractButton>("CmdCarica")->click();
    EXPECT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_TRUE(shell.model().session.song().CurrentSongPath.empty());
}

TEST_F(OpenWithTest, RefusedWhileLoadFileIsOffAndLeavesNoAnswerBehind) {
    ui::OpenWithDialogs openWith(dialogs);
    ui::Shell shell(openWith, core::defaultEngineModules(), [] {});
    ASSERT_TRUE(shell.start());
    ui::MainWindow& w = *shell.window();
    w.control("CmdCarica")->setEnabled(false);
    // The song file exists and is valid, so the refusal comes from the disabled button alone.
    EXPECT_FALSE(openWith.loadSong(w, QString::fromStdString(song("a.wav"))));
    EXPECT_TRUE(shell.model().session.song().CurrentSongPath.empty());

    w.control("CmdCarica")->setEnabled(true);
    // Had the refused song stayed behind as an answer, this click would load it and no request
    // would be recorded.
    dialogs.files.push_back(std::nullopt);
    w.control<QAbstractButton>("CmdCarica")->click();
    EXPECT_EQ(dialogs.fileRequests.size(), 1u) << "the user's own dialog is asked";
}

} // namespace
} // namespace sonavel::uitest
