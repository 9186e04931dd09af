/*
 * Presses the window's conversion buttons and checks the messages, controls, files and conversion
 * request that follow. A press on Cmd_Convert passes the path checks, the confirmation, the
 * measurement, the frequency check and the target check in that order; then the conversion runs in
 * the background and its ending arrives through the event loop. The fixture replaces the
 * measurement with a fixed result, HeldConversion can replace the conversion, and RealConvertTest
 * uses the real encoder. Once the question has been confirmed, messages[0] is that question and
 * messages[1] the outcome, so loops clear the messages each round.
 */
#include "ui/support/WindowTest.h"

#include "support/AudioFixtures.h"
#include "support/TempDir.h"
#include "ui/tuning/ConvertController.h"
#include "ui/tuning/OutputController.h"
#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>

namespace sonavel::uitest {
namespace {

namespace fs = std::filesystem;
// Back colour expected on the chosen target button when no conversion runs; during one the button
// is black.
const QColor kLightCyan(192, 255, 255);

class ConvertTest : public WindowTest {
protected:
    void SetUp() override {
        // Must come before startShell: it points SONAVEL_HOME at the temporary folder and
        // remembers the current folder that TearDown restores.
        WindowTest::SetUp();
        ASSERT_TRUE(startShell());
        ASSERT_NE(window().controller<ui::OutputController>(), nullptr);
        m_convert = window().controller<ui::ConvertController>();
        ASSERT_NE(m_convert, nullptr);
        // `measured` is read when the measurement is called, so a test may change it at any time
        // before the press. The recorded paths show whether the measurement was reached at all.
        m_convert->setMeasure([this](const std::string& path) {
            measuredPaths.push_back(path);
            return measured;
        });
    }
    ui::ConvertController& convert() { return *m_convert; }
    ui::SonaButton* target(int i) {
        return window().control<ui::SonaButton>("CmdSolf(" + std::to_string(i) + ")");
    }
    QWidget* control(const char* name) { return window().control(name); }
    // Reads the Qt property by name, so it works for labels and buttons alike. A widget without a
    // `text` property gives an empty string, which an isEmpty() check would accept.
    QString text(const char* name) { return control(name)->property("text").toString(); }
    void press(const char* name) { window().control<QAbstractButton>(name)->click(); }
    void chooseTarget(int index) { target(index)->click(); }
    fs::path convertFolder() const { return home() / "CONVERT"; }
    std::vector<std::string> convertedFiles() const {
        std::vector<std::string> names;
        // Throws if CONVERT does not exist, so a missing folder fails the test and cannot pass for
        // an empty one.
        for (const auto& entry : fs::directory_iterator(convertFolder()))
            names.push_back(entry.path().filename().string());
        return names;
    }
    std::string songFile(const std::string& name) const { return m_songs.file(name); }
    // `hz` is the tuning of the chord: the default 440.0 makes a song that can be converted, 432.0
    // one that must be refused.
    std::string song(const std::string& name, double hz = 440.0, double seconds = 3.0) {
        const std::string path = m_songs.file(name);
        EXPECT_TRUE(testsupport::writeWav(
            path, testsupport::tunedChord(hz, testsupport::aMajorChord(), seconds, 44100, 2)));
        return path;
    }
    // Lets the window run until the conversion has ended (a generous guard, not a timing test).
    bool waitForEnd() {
        // If the conversion is already over, its signal has gone by and the loop below would sit
        // until the two-minute guard fires. The return value comes from converting(), so an
        // expired guard is reported as a failure.
        if (!convert().converting())
            return true;
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&convert(), &ui::ConvertController::conversionFinished, &loop, &QEventLoop::quit);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        guard.start(120000);
        loop.exec();
        return !convert().converting();
    }
    // The state the window must come back to after every kind of ending, whether done, failed or
    // cancelled. It looks up the button through SelectedTargetIndex, so the test must have chosen
    // a target. isVisibleTo asks whether a control would show if the window did, so the result
    // does not depend on the window being on screen.
    void expectIdle() {
        EXPECT_FALSE(convert().converting());
        EXPECT_FALSE(songRecord().AudioBusy);
        EXPECT_FALSE(conversionState().ConvertCancelRequested);
        EXPECT_TRUE(control("Cmd_Convert")->isVisibleTo(&window()));
        EXPECT_TRUE(control("Cmd_Convert")->isEnabled());
        EXPECT_FALSE(control("Cmd_Annulla")->isVisibleTo(&window()));
        for (const char* name : {"CmdPlw", "CmdCarica", "CmdOut"})
            EXPECT_TRUE(control(name)->isEnabled()) << name;
        EXPECT_FALSE(control("lblPos")->isVisibleTo(&window()));
        EXPECT_FALSE(control("Label1")->isVisibleTo(&window()));
        EXPECT_EQ(target(tuningChoice().SelectedTargetIndex)->backColour(), kLightCyan);
        EXPECT_FALSE(fs::exists(home() / "output.mp3"));
    }

    // The default lies inside the accepted range, so tests that don't set it get past the
    // frequency check.
    core::PitchResult measured = core::PitchResult::success(440.0f, 1);
    std::vector<std::string> measuredPaths;

private:
    testsupport::TempDir m_songs;
    ui::ConvertController* m_convert = nullptr;
};

TEST_F(ConvertTest, ChecksBeforeTheMeasurementStopWithTheirMessage) {
    // The rows stop at the empty path, at the file type (".MID" shows that upper case counts too)
    // and at a No to the confirmation. The first three script no answer: their message has only an
    // Ok button, which the scripted dialogs answer with Ok by themselves.
    const struct {
        const char* path;
        std::vector<ui::MessageAnswer> answers;
        const char* text;
        const char* title;
        ui::MessageButtons buttons;
    } cases[] = {
        {"", {}, "Caricare un brano Audio", "", ui::MessageButtons::Ok},
        {"/music/song.kar", {}, "Solo Brani Audio", "Tessaline", ui::MessageButtons::Ok},
        {"/music/SONG.MID", {}, "Solo Brani Audio", "Tessaline", ui::MessageButtons::Ok},
        {"/music/song.mp3", {ui::MessageAnswer::No}, "Confermi ?", "", ui::MessageButtons::YesNo},
    };
    // With a target chosen, a missing target cannot be what stops the conversion.
    chooseTarget(4);
    for (const auto& c : cases) {
        dialogs.messages.clear();
        dialogs.answers.assign(c.answers.begin(), c.answers.end());
        songRecord().CurrentSongPath = c.path;
        press("Cmd_Convert");
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.path;
        EXPECT_EQ(dialogs.messages[0].text, c.text);
        EXPECT_EQ(dialogs.messages[0].title, c.title);
        EXPECT_EQ(dialogs.messages[0].icon, ui::MessageIcon::Information);
        EXPECT_EQ(dialogs.messages[0].buttons, c.buttons);
        EXPECT_TRUE(measuredPaths.empty()) << c.path;
        EXPECT_FALSE(convert().converting());
    }
}

TEST_F(ConvertTest, FailedMeasurementShowsItsMessageAndChangesNothing) {
    chooseTarget(4);
    songRecord().CurrentSongPath = "/music/gone.mp3";
    measured = core::PitchResult::failure(53, "Source audio file was not found. /music/gone.mp3");
    // Set by hand so that the unchanged "440" below proves that a failed measurement writes
    // nothing here. A refused song, by contrast, does leave its measured frequency in this label.
    control("LblFreqS")->setProperty("text", QStringLiteral("440"));
    const QString chosen = text("LblFreq");
    ASSERT_FALSE(chosen.isEmpty());
    dialogs.answers = {ui::MessageAnswer::Yes};
    press("Cmd_Convert");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Source audio file was not found. /music/gone.mp3");
    EXPECT_EQ(measuredPaths, std::vector<std::string>{"/music/gone.mp3"});
    EXPECT_EQ(text("LblFreqS"), "440");
    EXPECT_FALSE(convert().converting());
    EXPECT_EQ(text("LblFreq"), chosen);
    EXPECT_EQ(target(4)->backColour(), kLightCyan);
}

TEST_F(ConvertTest, OnlySongsMeasuredAt439To441PassAndATargetIsAskedForAfterTheMeasurement) {
    // The limits apply to the whole hertz, with the decimals cut off and not rounded: 438.99
    // counts as 438 and is refused, although rounding would give 439, while 441.9 counts as 441
    // and passes. 442.0 is the first value above the range.
    const struct {
        float hz;
        bool accepted;
    } cases[] = {{438.99f, false}, {439.0f, true},  {440.5f, true},
                 {441.9f, true},   {442.0f, false}, {432.0f, false}};
    songRecord().CurrentSongPath = "/music/song.mp3";
    // A zero offset makes even an accepted song stop at the request for a target, so no row starts
    // a conversion.
    tuningChoice().SelectedPitchOffset = 0.0; // no target chosen
    for (const auto& c : cases) {
        dialogs.messages.clear();
        // Cleared each round, so the count of 1 below belongs to this row alone.
        measuredPaths.clear();
        dialogs.answers = {ui::MessageAnswer::Yes};
        measured = core::PitchResult::success(c.hz, 1);
        press("Cmd_Convert");
        EXPECT_EQ(measuredPaths.size(), 1u);
        ASSERT_EQ(dialogs.messages.size(), 2u) << c.hz;
        const RecordedMessage& last = dialogs.messages[1];
        if (c.accepted) {
            EXPECT_EQ(last.text, "Scegliere la Frequenza di conversione") << c.hz;
            EXPECT_EQ(last.icon, ui::MessageIcon::Information);
        } else {
            EXPECT_EQ(last.text,
                      "La frequenza del brano, è diversa di 440Hertz, la conversione non è possibile.")
                << c.hz;
            EXPECT_EQ(last.icon, ui::MessageIcon::Error);
        }
        EXPECT_EQ(last.title, "");
        EXPECT_FALSE(convert().converting());
    }
}

TEST_F(ConvertTest, RefusalResetsTheControlsAndStopsThePlayingSong) {
    const std::string path = song("song.wav", 432.0);
    engine::Engine& engine = window().context().engine;
    const engine::Handle playing = engine.streamCreateFile(path, 0);
    ASSERT_NE(playing, 0u);
    ASSERT_TRUE(engine.channelPlay(playing, true));
    songRecord().PlaybackHandle = playing;
    songRecord().CurrentSongPath = path;
    chooseTarget(2);
    // From here the controls are put into the opposite of their expected state: a black target,
    // loading disabled, stop enabled and the position timer running. Each check below can then
    // pass only if the refusal really resets that control.
    target(2)->setBackColour(QColor(0, 0, 0));
    control("CmdCarica")->setEnabled(false);
    control("CmdStw")->setEnabled(true);
    window().setTimerRunning("tmrPlaybackPosition", true);
    measured = core::PitchResult::success(432.0f, 1);
    dialogs.answers = {ui::MessageAnswer::Yes};
    press("Cmd_Convert");

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(songRecord().PlaybackHandle, 0u);
    // The handle is tested in the engine as well, because a zero PlaybackHandle alone would not
    // show that the sound has stopped.
    EXPECT_NE(engine.channelIsActive(playing), engine::ActiveState::Playing);
    EXPECT_EQ(engine.channelGetLength(playing), -1); // freed
    EXPECT_FALSE(window().timerRunning("tmrPlaybackPosition"));
    EXPECT_FALSE(control("CmdStw")->isEnabled());
    EXPECT_TRUE(control("CmdPlw")->isEnabled());
    EXPECT_TRUE(control("CmdCarica")->isEnabled());
    EXPECT_TRUE(control("Cmd_Convert")->isVisibleTo(&window()));
    EXPECT_FALSE(control("Cmd_Annulla")->isVisibleTo(&window()));
    EXPECT_EQ(target(2)->backColour(), kLightCyan);
    // Refusal empties the target's frequency label but keeps the measured value in LblFreqS, so
    // the user can still see why the song was refused.
    EXPECT_TRUE(text("LblFreq").isEmpty());
    EXPECT_EQ(text("LblFreqS"), "432");
}

TEST_F(ConvertTest, ARealSongTunedTo432IsRefused) {
    // Puts the real pitch measurement in place of the fixture's fixed result, so `measured` plays
    // no part in this test.
    convert().setMeasure(
        [&engine = window().context().engine](const std::string& p) { return core::GetPitch(engine, p); });
    songRecord().CurrentSongPath = song("tuned.wav", 432.0, 4.0);
    chooseTarget(4);
    dialogs.answers = {ui::MessageAnswer::Yes};
    press("Cmd_Convert");
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text,
              "La frequenza del brano, è diversa di 440Hertz, la conversione non è possibile.");
    EXPECT_EQ(text("LblFreqS"), "432");
    EXPECT_FALSE(convert().converting());
    EXPECT_TRUE(convertedFiles().empty());
}

// A stand-in for the conversion that reports a position and runs until it is cancelled.
struct HeldConversion {
    // Guards `request`, which is written on the conversion's thread while the test may be reading
    // it. The plain fields `outcome`, `message` and `hold` have no such guard and must be set
    // before the conversion starts.
    std::mutex mutex;
    core::ConversionRequest request;
    std::atomic<bool> sawCancel{false};
    core::ConversionOutcome outcome = core::ConversionOutcome::Cancelled;
    std::string message;
    bool hold = true;

    // The returned function keeps a pointer to this object, so the object must outlive the
    // conversion. Tests therefore have to see the conversion end before their local HeldConversion
    // goes out of scope.
    ui::ConvertController::Convert convert() {
        return [this](const core::ConversionRequest& r, core::ConversionProgress& progress) {
            {
                // The lock covers only the copy. If it also covered the loop below, a test that
                // locks `mutex` to look at the request would block until the loop gave up, and
                // could not press cancel meanwhile.
                const std::lock_guard<std::mutex> lock(mutex);
                request = r;
            }
            // Reported before the loop, so the position label can show it while the conversion is
            // still held.
            progress.bytePosition = 1764000;
            // Bounded, so that a missing cancel fails the test instead of hanging it.
            for (int i = 0; hold && i < 60000 && !progress.cancelRequested; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // A cancel that was seen wins over `outcome`. As `outcome` is Cancelled by default,
            // running out of rounds looks the same from outside, and only `sawCancel` tells a real
            // cancel from the time limit.
            sawCancel = progress.cancelRequested.load();
            return core::ConversionResult{sawCancel ? core::ConversionOutcome::Cancelled : outcome, message};
        };
    }
};

// Lets the window handle timers and queued events for about `ms` milliseconds; a plain sleep would
// block them and the labels would not change.
void runEvents(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST_F(ConvertTest, ConversionShowsItsStateAndAnnullaCancelsIt) {
    HeldConversion held;
    // Must be set before the press, which hands the work to whatever function is installed at that
    // moment.
    convert().setConvert(held.convert());
    songRecord().CurrentSongPath = "/music/My Song.mp3";
    chooseTarget(4);
    dialogs.answers = {ui::MessageAnswer::Yes};
    press("Cmd_Convert");

    ASSERT_TRUE(convert().converting());
    EXPECT_TRUE(songRecord().AudioBusy);
    EXPECT_FALSE(control("Cmd_Convert")->isVisibleTo(&window()));
    EXPECT_TRUE(control("Cmd_Annulla")->isVisibleTo(&window()));
    EXPECT_TRUE(control("Cmd_Annulla")->isEnabled());
    for (const char* name : {"CmdCarica", "Cmd_Convert", "CmdOut", "CmdPlw"})
        EXPECT_FALSE(control(name)->isEnabled()) << name;
    EXPECT_TRUE(control("Label1")->isVisibleTo(&window()));
    EXPECT_EQ(text("Label1"), "Converting.............");
    EXPECT_TRUE(control("lblPos")->isVisibleTo(&window()));
    EXPECT_EQ(target(4)->backColour(), QColor(0, 0, 0));
    // Target presses are ignored meanwhile: the chosen offset stays.
    chooseTarget(7);
    EXPECT_EQ(tuningChoice().SelectedTargetIndex, 4);

    // The position reaches the label through the event loop, so it is polled: up to 100 rounds of
    // 20 ms, about two seconds, and fewer as soon as the text is right.
    for (int i = 0; i < 100 && text("lblPos") != "Pos: 1764000"; ++i)
        runEvents(20);
    EXPECT_EQ(text("lblPos"), "Pos: 1764000");
    {
        const std::lock_guard<std::mutex> lock(held.mutex);
        EXPECT_EQ(held.request.sourcePath, "/music/My Song.mp3");
        // The result name is the target's frequency, " Hz-" and the song's full file name with its
        // extension: target 4 turns "My Song.mp3" into "432 Hz-My Song.mp3".
        EXPECT_EQ(held.request.resultPath, (convertFolder() / "432 Hz-My Song.mp3").string());
        EXPECT_EQ(held.request.encoderFolder, home().string());
        EXPECT_EQ(held.request.encoderOutput, "output.mp3");
        EXPECT_EQ(held.request.targetTag, "432");
        EXPECT_DOUBLE_EQ(held.request.semitones, tuningChoice().SelectedPitchOffset);
        // Two zero values would satisfy the comparison above, so this makes sure that a real shift
        // was requested.
        EXPECT_NE(held.request.semitones, 0.0);
    }

    press("Cmd_Annulla");
    // The press only asks for the cancel. The flag is still set here because no events have run
    // since; expectIdle checks later that the ending has cleared it.
    EXPECT_TRUE(conversionState().ConvertCancelRequested);
    ASSERT_TRUE(waitForEnd());
    EXPECT_TRUE(held.sawCancel);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Annullato");
    EXPECT_EQ(dialogs.messages[1].title, "");
    EXPECT_EQ(dialogs.messages[1].icon, ui::MessageIcon::Question);
    EXPECT_EQ(dialogs.messages[1].buttons, ui::MessageButtons::Ok);
    // Only the label is emptied; the chosen target and its offset stay, as the last two checks
    // show.
    EXPECT_TRUE(text("LblFreq").isEmpty());
    EXPECT_TRUE(dialogs.fileRequests.empty());
    expectIdle();
    // The choice survives: the same song can be converted again at once.
    EXPECT_EQ(tuningChoice().SelectedTargetIndex, 4);
    EXPECT_NE(tuningChoice().SelectedPitchOffset, 0.0);
}

TEST_F(ConvertTest, EndingsOfAConversion) {
    // A failure shows the conversion's own message, or a general text if that is empty. Only Done
    // goes on to offer the converted file.
    const struct {
        core::ConversionOutcome outcome;
        const char* message;
        const char* shown;
        const char* title;
        ui::MessageIcon icon;
        bool outputOffered;
    } cases[] = {
        {core::ConversionOutcome::Done, "", "Fatto!", "Sonavel", ui::MessageIcon::Information, true},
        {core::ConversionOutcome::Failed, "The MP3 encoder lame could not be started.",
         "The MP3 encoder lame could not be started.", "Sonavel", ui::MessageIcon::Error, false},
        {core::ConversionOutcome::Failed, "", "The conversion failed.", "Sonavel", ui::MessageIcon::Error,
         false},
    };
    songRecord().CurrentSongPath = "/music/song.wav";
    chooseTarget(2);
    for (const auto& c : cases) {
        HeldConversion held;
        held.hold = false;
        held.outcome = c.outcome;
        held.message = c.message;
        convert().setConvert(held.convert());
        dialogs.messages.clear();
        dialogs.fileRequests.clear();
        dialogs.waits.clear();
        dialogs.answers = {ui::MessageAnswer::Yes};
        press("Cmd_Convert");
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(dialogs.messages.size(), 2u) << c.shown;
        EXPECT_EQ(dialogs.messages[1].text, c.shown);
        EXPECT_EQ(dialogs.messages[1].title, c.title);
        EXPECT_EQ(dialogs.messages[1].icon, c.icon);
        // Target 2 stands for 396 Hz, hence the prefix. The request can be read without the lock
        // because the conversion has ended.
        EXPECT_EQ(held.request.resultPath, (convertFolder() / "396 Hz-song.wav").string());
        if (c.outputOffered) {
            // No file is scripted, so the dialog is recorded and then cancelled, and nothing is
            // loaded.
            ASSERT_EQ(dialogs.fileRequests.size(), 1u);
            EXPECT_EQ(dialogs.fileRequests[0].title, "Load Converted File");
            EXPECT_EQ(dialogs.fileRequests[0].initialFolder,
                      QString::fromStdString(convertFolder().string()));
            // The pause goes through the scripted dialogs, which only note its length, so the test
            // does not spend that second.
            EXPECT_EQ(dialogs.waits, std::vector<int>{1000});
        } else {
            EXPECT_TRUE(dialogs.fileRequests.empty());
        }
        expectIdle();
    }
}

TEST_F(ConvertTest, ClosingTheWindowDuringAConversionCancelsItAndWaits) {
    HeldConversion held;
    convert().setConvert(held.convert());
    songRecord().CurrentSongPath = "/music/song.mp3";
    chooseTarget(4);
    // The second Yes is needed: without it the exit question would get the fallback No and the
    // window would go on converting.
    dialogs.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::Yes}; // "Confermi ?", "Exit ?"
    press("Cmd_Convert");
    ASSERT_TRUE(convert().converting());
    window().close();
    // No events are run between close() and these checks, so close() itself must have cancelled
    // the conversion and waited for its end.
    EXPECT_TRUE(held.sawCancel);
    EXPECT_FALSE(convert().converting());
    EXPECT_EQ(quitCalls(), 1);
    EXPECT_FALSE(songRecord().AudioBusy);
}

TEST_F(ConvertTest, AnsweringNoToTheExitQuestionKeepsConverting) {
    HeldConversion held;
    convert().setConvert(held.convert());
    songRecord().CurrentSongPath = "/music/song.mp3";
    chooseTarget(4);
    dialogs.answers = {ui::MessageAnswer::Yes, ui::MessageAnswer::No};
    press("Cmd_Convert");
    window().close();
    EXPECT_TRUE(convert().converting());
    EXPECT_EQ(quitCalls(), 0);
    // The conversion still uses `held`, so it has to be ended before the test returns and destroys
    // that object.
    press("Cmd_Annulla");
    ASSERT_TRUE(waitForEnd());
}

// The real pipeline with the system's encoder.
class RealConvertTest : public ConvertTest {
protected:
    void SetUp() override {
        ConvertTest::SetUp();
        // Fails here with a clear reason if lame is not installed, before a test can report it as
        // a conversion error.
        ASSERT_FALSE(testsupport::lamePath().empty()) << "the lame encoder is a build dependency";
    }
};

TEST_F(RealConvertTest, A440SongBecomesA432ResultNamedAfterTheTargetAndIsOffered) {
    convert().setMeasure(
        [&engine = window().context().engine](const std::string& p) { return core::GetPitch(engine, p); });
    songRecord().CurrentSongPath = song("song.wav", 440.0, 4.0);
    chooseTarget(4);
    // Something plays meanwhile; the conversion works on streams of its own.
    engine::Engine& engine = window().context().engine;
    // Looping keeps the four-second song playing through both conversions, so it must still be
    // active at the end. The handle is not stored in the song record, so the test has to free it
    // itself.
    const engine::Handle playing =
        engine.streamCreateFile(songRecord().CurrentSongPath, engine::flags::kLoop);
    ASSERT_NE(playing, 0u);
    ASSERT_TRUE(engine.channelPlay(playing, true));
    // The second round presses again without choosing a target, so it also shows that the choice
    // survives a successful conversion.
    for (int round = 0; round < 2; ++round) {
        dialogs.messages.clear();
        dialogs.fileRequests.clear();
        dialogs.answers = {ui::MessageAnswer::Yes};
        press("Cmd_Convert");
        ASSERT_TRUE(waitForEnd());
        ASSERT_EQ(dialogs.messages.size(), 2u);
        EXPECT_EQ(dialogs.messages[1].text, "Fatto!") << dialogs.messages[1].text.toStdString();
        // Converting again overwrites the first result.
        EXPECT_EQ(convertedFiles(), std::vector<std::string>{"432 Hz-song.wav"});
        ASSERT_EQ(dialogs.fileRequests.size(), 1u);
        EXPECT_EQ(dialogs.fileRequests[0].initialFolder, QString::fromStdString(convertFolder().string()));
        expectIdle();
    }
    EXPECT_EQ(engine.channelIsActive(playing), engine::ActiveState::Playing);
    engine.channelFree(playing);
    // MP3 data under the song's own ".wav" name, decodable by the engine.
    const engine::Handle result =
        engine.streamCreateFile((convertFolder() / "432 Hz-song.wav").string(), engine::flags::kDecode);
    ASSERT_NE(result, 0u);
    engine::ChannelInfo info;
    ASSERT_TRUE(engine.channelGetInfo(result, info));
    EXPECT_EQ(info.chans, 2u);
    // Only a lower limit is checked, just under the source's 4 seconds, because MP3 encoding can
    // add a little silence.
    EXPECT_GT(engine.channelBytes2Seconds(result, engine.channelGetLength(result)), 3.9);
    engine.channelFree(result);
}

TEST_F(RealConvertTest, AnnullaLeavesNoResultAndNoEncoderOutput) {
    songRecord().CurrentSongPath = song("long.wav", 440.0, 8.0);
    chooseTarget(4);
    dialogs.answers = {ui::MessageAnswer::Yes};
    press("Cmd_Convert");
    ASSERT_TRUE(convert().converting());
    // Pressed before any events have run, so the cancel arrives early in the conversion of this
    // eight-second song.
    press("Cmd_Annulla");
    ASSERT_TRUE(waitForEnd());
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].text, "Annullato");
    EXPECT_TRUE(convertedFiles().empty());
    expectIdle();
}

TEST_F(RealConvertTest, AMissingEncoderIsNamedAndLeavesNothing) {
    testsupport::TempDir emptyPath;
    // Copied into a string, because the pointer from getenv may no longer be valid after setenv.
    // An unset PATH counts as empty.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // With an empty folder as the whole search path, lame cannot be found. The change applies to
    // the entire test program, not just to this window.
    setenv("PATH", emptyPath.path().c_str(), 1);
    songRecord().CurrentSongPath = song("song.mp3.wav", 440.0, 2.0);
    chooseTarget(4);
    dialogs.answers = {ui::MessageAnswer::Yes};
    press("Cmd_Convert");
    // The result is kept and PATH restored before it is asserted: a failed ASSERT leaves the
    // function at once, and later tests would then run without their PATH.
    const bool ended = waitForEnd();
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(ended);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[1].text.contains(QStringLiteral("lame")))
        << dialogs.messages[1].text.toStdString();
    EXPECT_EQ(dialogs.messages[1].icon, ui::MessageIcon::Error);
    EXPECT_TRUE(convertedFiles().empty());
    EXPECT_TRUE(dialogs.fileRequests.empty());
    expectIdle();
}

} // namespace
} // namespace sonavel::uitest
