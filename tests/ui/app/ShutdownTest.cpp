/*
 * Checks the two ways of leaving the window, the close box and the Exit menu item, against the
 * scripted answers in dialogs. No leaves the files, song and tuning as they were. Yes frees the
 * engine and quits with one pause on both ways, but the close box also deletes the temporary files
 * while the menu item keeps them.
 */
#include "ui/support/WindowTest.h"

#include "ui/app/ShellController.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>

#include <fstream>

namespace fs = std::filesystem;

namespace sonavel::uitest {
namespace {

using ui::MessageAnswer;

const char* const kTempFiles[] = {"LiveTrack.wav", "BackingTrack.wav", "syncro.LRC", "TKKK/vocaltrack.wav",
                                  "TMPK/LIRICA.LRC"};

class ShutdownTest : public WindowTest {
protected:
    // std::ofstream creates no folders, so TKKK and TMPK have to be there already, which is why
    // the tests start the shell first; otherwise those files are silently missing from the count.
    void writeTempFiles() {
        for (const char* f : kTempFiles)
            std::ofstream(home() / f) << "x";
    }
    int tempFilesLeft() const {
        int n = 0;
        for (const char* f : kTempFiles)
            n += fs::exists(home() / f) ? 1 : 0;
        return n;
    }
    void pressCloseBox() {
        QCloseEvent close;
        QCoreApplication::sendEvent(&window(), &close);
        // A QCloseEvent starts out accepted, so false here means the window refused to close.
        m_lastCloseAccepted = close.isAccepted();
    }
    bool m_lastCloseAccepted = false;
};

TEST_F(ShutdownTest, AnsweringNoChangesNothing) {
    ASSERT_TRUE(startShell());
    writeTempFiles();
    songRecord().CurrentSongPath = "/music/song.mp3";
    tuningChoice().SelectedPitchOffset = 0.17;
    // One answer for the close box and one for the menu item, in that order.
    dialogs.answers = {MessageAnswer::No, MessageAnswer::No};

    pressCloseBox();
    window().menuAction("MnuExit")->trigger();

    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const auto& m : dialogs.messages) {
        EXPECT_EQ(m.text, QStringLiteral("Exit ?"));
        EXPECT_EQ(m.title, QStringLiteral("Sonavel"));
        EXPECT_EQ(m.icon, ui::MessageIcon::Information);
        EXPECT_EQ(m.buttons, ui::MessageButtons::YesNo);
    }
    EXPECT_FALSE(m_lastCloseAccepted);
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(tempFilesLeft(), 5);
    EXPECT_EQ(quitCalls(), 0);
    EXPECT_TRUE(dialogs.waits.empty());
    EXPECT_EQ(songRecord().CurrentSongPath, "/music/song.mp3");
    EXPECT_EQ(tuningChoice().SelectedPitchOffset, 0.17);
    EXPECT_EQ(startupValues().LastMessageAnswer, static_cast<int>(MessageAnswer::No));
}

TEST_F(ShutdownTest, CloseBoxDeletesTheTemporaryFiles) {
    ASSERT_TRUE(startShell());
    writeTempFiles();
    dialogs.answers = {MessageAnswer::Yes};
    pressCloseBox();
    EXPECT_TRUE(m_lastCloseAccepted);
    EXPECT_EQ(tempFilesLeft(), 0);
    EXPECT_EQ(dialogs.waits, std::vector<int>{2000});
    EXPECT_EQ(quitCalls(), 1);
    EXPECT_FALSE(shell().engine().isInitialised());
    // The file inside is deleted, its folder stays.
    EXPECT_TRUE(fs::is_directory(home() / "TKKK"));
}

TEST_F(ShutdownTest, ExitMenuKeepsTheTemporaryFiles) {
    ASSERT_TRUE(startShell());
    writeTempFiles();
    dialogs.answers = {MessageAnswer::Yes};
    window().menuAction("MnuExit")->trigger();
    // All five remain, where the close box leaves none.
    EXPECT_EQ(tempFilesLeft(), 5);
    EXPECT_EQ(dialogs.waits, std::vector<int>{2000});
    EXPECT_EQ(quitCalls(), 1);
    EXPECT_FALSE(shell().engine().isInitialised());
}

} // namespace
} // namespace sonavel::uitest
