/*
 * Runs the tuning check from the file dialog through the measurement to the caption and the
 * verdict message. Each run takes one queued answer from dialogs.files, and the tests expect the
 * loaded song to be forgotten whether the run is cancelled, succeeds or fails. The verdict table
 * replaces the measurement through setMeasure to get exact frequencies, while later tests measure
 * real files. The last test covers the folder that this dialog and the song loading dialog share.
 */
#include "ui/support/WindowTest.h"

#include "support/AudioFixtures.h"
#include "support/TempDir.h"
#include "ui/tuning/TuningCheckController.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>

#include <memory>

namespace sonavel::uitest {
namespace {

class TuningCheckTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(startShell());
        m_check = window().controller<ui::TuningCheckController>();
        // When the window supplies no such controller, the fixture builds one on the same window
        // and context, so the tests can call check() either way.
        if (m_check == nullptr) {
            m_own = std::make_unique<ui::TuningCheckController>(window(), window().context());
            m_check = m_own.get();
        }
        // A path is set so that a check which clears it leaves a visible change.
        songRecord().CurrentSongPath = "/music/loaded.mp3";
    }
    void TearDown() override {
        // The controller was built on the window and its context, so it has to go before the base
        // class tears them down.
        m_own.reset();
        WindowTest::TearDown();
    }
    ui::TuningCheckController& check() { return *m_check; }
    // Reading the property by name works for any widget class that has a text. A widget without
    // one gives an empty string, not an error.
    QString text(const char* name) { return window().control(name)->property("text").toString(); }
    bool enabled(const char* name) { return window().control(name)->isEnabled(); }

private:
    // Does not own the controller; it points either into the window or at m_own.
    ui::TuningCheckController* m_check = nullptr;
    // Stays null when the window supplies the controller.
    std::unique_ptr<ui::TuningCheckController> m_own;
};

TEST_F(TuningCheckTest, CancellingForgetsTheSongAndLeavesOnlyLoadingPossible) {
    // All four states are set opposite to the expected result, so each check below proves a
    // change.
    window().control("Cmd_play")->setEnabled(true);
    window().control("BtnMix")->setEnabled(true);
    window().control("CmdCarica")->setEnabled(false);
    window().menuAction("MnuOpenSong")->setEnabled(false);
    dialogs.files.push_back(std::nullopt);
    // This test goes through the menu action, which also proves that it is connected; the others
    // call runCheck() directly.
    window().menuAction("cvmenu")->trigger();

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Load File");
    EXPECT_EQ(dialogs.fileRequests[0].filterLabel, "File Audio (mp3/wav/)");
    EXPECT_TRUE(ui::matchesFilter(dialogs.fileRequests[0], "SONG.MP3"));
    EXPECT_TRUE(ui::matchesFilter(dialogs.fileRequests[0], "take.wav"));
    EXPECT_FALSE(ui::matchesFilter(dialogs.fileRequests[0], "song.flac"));
    EXPECT_TRUE(songRecord().CurrentSongPath.empty());
    EXPECT_FALSE(enabled("Cmd_play"));
    EXPECT_FALSE(enabled("BtnMix"));
    EXPECT_TRUE(enabled("CmdCarica"));
    EXPECT_TRUE(window().menuAction("MnuOpenSong")->isEnabled());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TuningCheckTest, WholeHertzDecidesTheVerdict) {
    // The fraction is cut off, not rounded, before the verdict is chosen. 439 to 441 count as 440
    // and 431 to 433 as 432, so 441.50122 still passes as 441. 438.90070 becomes 438 and is out of
    // range, although rounding would have made it 439 and let it in.
    const struct {
        float measured;
        const char* caption;
        const char* verdict;
    } cases[] = {
        {439.90097f, "439", "Frequenza 440Hertz"},    {440.00098f, "440", "Frequenza 440Hertz"},
        {441.50122f, "441", "Frequenza 440Hertz"},    {431.90048f, "431", "Frequenza 432Hertz"},
        {432.00049f, "432", "Frequenza 432Hertz"},    {433.90063f, "433", "Frequenza 432Hertz"},
        {438.90070f, "438", "Frequenza Fuori Range"}, {434.00061f, "434", "Frequenza Fuori Range"},
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        std::string measuredPath;
        // The replacement is set again on each pass before it is used, because it refers to this
        // pass's case and path variable.
        check().setMeasure([&](const std::string& path) {
            measuredPath = path;
            return core::PitchResult::success(c.measured, 1);
        });
        // The file need not exist, since the replaced measurement just notes the path it is given.
        dialogs.files.push_back(QStringLiteral("/music/song.mp3"));
        // Restored on each pass because the previous check emptied it.
        songRecord().CurrentSongPath = "/music/loaded.mp3";
        check().runCheck();

        EXPECT_EQ(measuredPath, "/music/song.mp3");
        EXPECT_EQ(text("LabelSongLength"), "/music/song.mp3");
        EXPECT_EQ(text("LblFreqS"), c.caption);
        EXPECT_TRUE(songRecord().CurrentSongPath.empty());
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.caption;
        EXPECT_EQ(dialogs.messages[0].text, c.verdict) << c.caption;
        EXPECT_EQ(dialogs.messages[0].title, "");
        EXPECT_EQ(dialogs.messages[0].icon, ui::MessageIcon::Question);
        EXPECT_EQ(dialogs.messages[0].buttons, ui::MessageButtons::Ok);
    }
}

TEST_F(TuningCheckTest, FailedMeasurementShowsItsMessageAndNoVerdict) {
    // No measurement is replaced in this test, so the real one meets the missing file. The old
    // caption is set beforehand to show that a failure leaves it standing.
    window().control("LblFreqS")->setProperty("text", QStringLiteral("432"));
    testsupport::TempDir dir;
    const std::string missing = dir.file("gone.wav");
    dialogs.files.push_back(QString::fromStdString(missing));
    check().runCheck();
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text.toStdString(), "Source audio file was not found. " + missing);
    EXPECT_EQ(text("LblFreqS"), "432");
    // The path label changes and the song is forgotten even though the measurement failed; the
    // frequency caption alone keeps its old value.
    EXPECT_EQ(text("LabelSongLength").toStdString(), missing);
    EXPECT_TRUE(songRecord().CurrentSongPath.empty());
}

TEST_F(TuningCheckTest, MeasuresARealSongAndASilentOne) {
    testsupport::TempDir dir;
    const std::string tuned = dir.file("tuned.wav");
    const std::string quiet = dir.file("quiet.wav");
    ASSERT_TRUE(
        testsupport::writeWav(tuned, testsupport::tunedChord(432.0, testsupport::aMajorChord(), 4.0)));
    ASSERT_TRUE(testsupport::writeWav(quiet, testsupport::silence(2.0)));
    // Both answers are queued up front and used in order, one for each runCheck() below.
    dialogs.files.push_back(QString::fromStdString(tuned));
    dialogs.files.push_back(QString::fromStdString(quiet));
    check().runCheck();
    check().runCheck();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text, "Frequenza 432Hertz");
    // Silence is not treated as a failure: it is reported as 440, in the verdict and in the
    // caption.
    EXPECT_EQ(dialogs.messages[1].text, "Frequenza 440Hertz");
    EXPECT_EQ(text("LblFreqS"), "440");
}

TEST_F(TuningCheckTest, DialogOpensWhereTheLastSongDialogWasLeftElseAtHome) {
    // Two separate folders, so that the checks can tell which dialog left its mark.
    testsupport::TempDir checked;
    testsupport::TempDir loaded;
    const std::string song = checked.file("quiet.wav");
    ASSERT_TRUE(testsupport::writeWav(song, testsupport::silence(1.0)));
    dialogs.files.push_back(QString::fromStdString(song));
    check().runCheck();
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs.fileRequests[0].initialFolder, QDir::homePath()) << "not the application folder";

    // LOAD FILE opens where the check was left, and the next check where LOAD FILE was left.
    const std::string other = loaded.file("other.wav");
    ASSERT_TRUE(testsupport::writeWav(other, testsupport::silence(1.0)));
    dialogs.files.push_back(QString::fromStdString(other));
    window().control<QAbstractButton>("CmdCarica")->click();
    // A cancelled dialog is enough here, because its request is recorded with the starting folder
    // all the same.
    dialogs.files.push_back(std::nullopt);
    check().runCheck();
    ASSERT_EQ(dialogs.fileRequests.size(), 3u);
    // The requests are in order of opening: first check, LOAD FILE, second check. Each later one
    // starts in the folder of the file chosen just before it.
    EXPECT_EQ(dialogs.fileRequests[1].initialFolder, QString::fromStdString(checked.path().string()));
    EXPECT_EQ(dialogs.fileRequests[2].initialFolder, QString::fromStdString(loaded.path().string()));
}

} // namespace
} // namespace sonavel::uitest
