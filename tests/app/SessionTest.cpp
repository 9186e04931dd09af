/*
 * Drives a Session through prepare, open, start, pause, seek, stop and the end of a song, and
 * compares the song record, the engine's channel state and the emitted signals after the steps.
 * The end has two halves: the stream's end raises SongEnded, and a later pollEnd() acts on it,
 * through a hook for MIDI songs and through the ended signal for audio songs. PlaybackMonitor sits
 * on top and calls this polling from named duties that are switched on one by one. Some tests play
 * real WAV files, while others set the path and the flag by hand to reach a branch without playing
 * anything.
 */
#include "app/Session.h"
#include "app/CoreApplication.h"
#include "app/PlaybackMonitor.h"
#include "app/SongPlayerFactory.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonavel::app {
namespace {

// The engine is set up before the test body and freed after it, so a Session made inside the body
// is gone before the engine is freed.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureCoreApplication();
        ASSERT_TRUE(engine.init(-1, 44100));
    }
    void TearDown() override { engine.free(); }

    // Writes a stereo sine at 44100 Hz and returns its path. A failed write is reported with
    // EXPECT, as ASSERT cannot be used in a function that returns a value.
    std::string song(const std::string& name, double seconds) {
        const std::string path = songs.file(name);
        EXPECT_TRUE(testsupport::writeWav(path, testsupport::sine(440, seconds, 44100, 2)));
        return path;
    }

    engine::Engine engine;
    testsupport::TempDir songs;
};

TEST_F(SessionTest, EveryKindOfSongHasAPlayer) {
    SongRecord record;
    EXPECT_NE(makeSongPlayer(core::SongKind::Audio, engine, record), nullptr);
    EXPECT_NE(makeSongPlayer(core::SongKind::Midi, engine, record), nullptr);
    // The archive player takes one argument more than the other two, a path in the temporary
    // folder.
    EXPECT_NE(makeSongPlayer(core::SongKind::Archive, engine, record, songs.file("TMPK")), nullptr);
}

// Each phase runs just its own steps: PitchPanel in Prepare, Volume and Retune in Configure,
// BeatDetection and BassBoost in Start. Two callbacks joined to one step both run, in the order
// they joined, so "retune" comes before "retune2". The list is compared after each phase, which
// also shows that no step runs early or twice.
TEST_F(SessionTest, PlaySequenceRunsItsStepsPhaseByPhaseInTheirFixedOrder) {
    Session session(engine);
    std::vector<std::string> ran;
    // Joined out of order on purpose: the step, not the joining, decides.
    session.join(PlayStep::BassBoost, [&] { ran.push_back("bass"); });
    session.join(PlayStep::Retune, [&] { ran.push_back("retune"); });
    session.join(PlayStep::Volume, [&] { ran.push_back("volume"); });
    session.join(PlayStep::PitchPanel, [&] { ran.push_back("panel"); });
    session.join(PlayStep::Retune, [&] { ran.push_back("retune2"); });
    session.join(PlayStep::BeatDetection, [&] { ran.push_back("beat"); });
    session.runPhase(PlayPhase::Prepare);
    EXPECT_EQ(ran, (std::vector<std::string>{"panel"}));
    session.runPhase(PlayPhase::Configure);
    EXPECT_EQ(ran, (std::vector<std::string>{"panel", "volume", "retune", "retune2"}));
    session.runPhase(PlayPhase::Start);
    EXPECT_EQ(ran, (std::vector<std::string>{"panel", "volume", "retune", "retune2", "beat", "bass"}));
}

TEST_F(SessionTest, AnAudioSongOpensPlaysPausesAndStopsThroughItsPlayer) {
    Session session(engine);
    // Collects the transport changes in order, so that the whole sequence can be compared once at
    // the end.
    std::vector<Transport> seen;
    QObject::connect(&session, &Session::transportChanged, [&](Transport t) { seen.push_back(t); });
    session.song().CurrentSongPath = song("a.wav", 3.4);
    ASSERT_TRUE(session.prepare());
    // Announces Transport::Loaded, the first entry expected in `seen`; without this call the list
    // would begin with Playing.
    session.markLoaded();
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.song().SongSeconds, 3);
    // Kept in a local because stop() clears the handle in the record, while the engine must still
    // be asked about the old stream.
    const engine::Handle h = session.song().PlaybackHandle;
    ASSERT_NE(h, 0u);
    session.start();
    EXPECT_TRUE(session.song().AudioBusy);
    EXPECT_EQ(engine.channelIsActive(h), engine::ActiveState::Playing);
    session.togglePause();
    EXPECT_TRUE(session.song().Paused);
    // Pausing also sets ReinitBeforeLoad in the record, besides the Paused flag.
    EXPECT_TRUE(session.song().ReinitBeforeLoad);
    EXPECT_EQ(engine.channelIsActive(h), engine::ActiveState::Paused);
    session.togglePause();
    EXPECT_FALSE(session.song().Paused);
    session.seek(2.0);
    ASSERT_TRUE(session.snapshot().position.has_value());
    // The song plays on while it is asked, so there is only a lower bound, a little under the 2.0
    // that was sought.
    EXPECT_GE(*session.snapshot().position, 1.9);
    session.stop();
    EXPECT_EQ(session.song().PlaybackHandle, 0u);
    EXPECT_EQ(engine.channelIsActive(h), engine::ActiveState::Stopped);
    EXPECT_FALSE(session.snapshot().active);
    EXPECT_EQ(seen, (std::vector<Transport>{Transport::Loaded, Transport::Playing, Transport::Paused,
                                            Transport::Playing, Transport::Stopped}));

    // Pause is still pressable with no stream: the flag toggles, the song stays stopped.
    session.togglePause();
    EXPECT_TRUE(session.song().Paused);
    EXPECT_EQ(session.transport(), Transport::Stopped);
    // Still the five changes from above: toggling pause without a stream emits no further signal.
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(SessionTest, AFileThatCannotBeOpenedHasNegativeLengthAndNoStream) {
    Session session(engine);
    const std::string bad = songs.file("noise.mp3");
    testsupport::writeBytes(bad, testsupport::randomBytes(4000, 3));
    session.song().CurrentSongPath = bad;
    // Unreadable content does not stop prepare(); it is open() that returns false and leaves -1 as
    // the length.
    ASSERT_TRUE(session.prepare());
    EXPECT_FALSE(session.open());
    EXPECT_EQ(session.song().SongSeconds, -1);
    EXPECT_EQ(session.song().PlaybackHandle, 0u);
    EXPECT_FALSE(session.snapshot().position.has_value());
}

// The ending of CurrentSongPath alone picks the branch here: the test writes no files, and one
// Session goes through .KZB, .kar and .wav in turn.
TEST_F(SessionTest, AnArchiveIsHandedToItsBranchAndAMidiEndToItsHook) {
    Session session(engine);
    int archives = 0;
    int midiEnds = 0;
    int ends = 0;
    session.hooks().playArchive = [&] { ++archives; };
    session.hooks().MidiEnd = [&] { ++midiEnds; };
    QObject::connect(&session, &Session::ended, [&] { ++ends; });
    session.song().CurrentSongPath = "/m/song.KZB";
    // False does not mean a failure here: the archive hook has taken the song over, so the caller
    // must not go on to open().
    EXPECT_FALSE(session.prepare());
    EXPECT_EQ(archives, 1);
    EXPECT_NE(session.archivePlayer(), nullptr) << "the branch drives the archive's player";

    session.song().CurrentSongPath = "/m/song.kar";
    // Raised by hand in place of a stream reaching its end.
    session.song().SongEnded = true;
    session.pollEnd();
    EXPECT_EQ(midiEnds, 1);
    EXPECT_TRUE(session.song().SongEnded); // the MIDI end keeps its own flag
    EXPECT_EQ(ends, 0);

    // The flag is still raised from the MIDI step, so this poll finds the same end with an audio
    // path: now it clears the flag and emits ended instead of calling the hook.
    session.song().CurrentSongPath = "/m/song.wav";
    session.pollEnd();
    EXPECT_FALSE(session.song().SongEnded);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(session.transport(), Transport::Ended);
}

TEST_F(SessionTest, TheEndOfAnAudioSongFreesItsStreamAndOnlyRaisesTheFlag) {
    Session session(engine);
    int ends = 0;
    QObject::connect(&session, &Session::ended, [&] { ++ends; });
    session.song().CurrentSongPath = song("short.wav", 0.5);
    ASSERT_TRUE(session.prepare());
    ASSERT_TRUE(session.open());
    // Taken before the song ends, so that the stream can still be asked for by its handle
    // afterwards.
    const engine::Handle h = session.song().PlaybackHandle;
    session.start();
    ASSERT_TRUE(runEventsUntil([&] { return session.song().SongEnded.load(); }));
    EXPECT_EQ(engine.channelIsActive(h), engine::ActiveState::Stopped);
    EXPECT_EQ(ends, 0); // nothing happens until the flag is polled
    session.pollEnd();
    EXPECT_EQ(ends, 1);
}

// Duties are addressed by name and start switched off. An unknown name is not an error: watches()
// returns false and interval() returns -1.
TEST_F(SessionTest, TheMonitorKeepsTheNamedDutiesWithTheirIntervals) {
    Session session(engine);
    PlaybackMonitor monitor(session);
    const std::pair<const char*, int> duties[] = {
        {"tmrMidiTest", 500}, {"TimTps", 1000}, {"tmrPlaybackPosition", 50}};
    for (const auto& [name, interval] : duties) {
        EXPECT_TRUE(PlaybackMonitor::watches(name)) << name;
        EXPECT_EQ(monitor.interval(name), interval) << name;
        EXPECT_FALSE(monitor.isRunning(name)) << name;
        monitor.setRunning(name, true);
        EXPECT_TRUE(monitor.isRunning(name)) << name;
    }
    EXPECT_FALSE(PlaybackMonitor::watches("tmrSpectrum"));
    EXPECT_EQ(monitor.interval("tmrSpectrum"), -1);
    // Stopping one duty must leave the others running, which the last check shows with
    // tmrMidiTest.
    monitor.setRunning("TimTps", false);
    EXPECT_FALSE(monitor.isRunning("TimTps"));
    EXPECT_TRUE(monitor.isRunning("tmrMidiTest"));
}

// The four lambdas write to one list, so it records the order across both objects. On an end, the
// bar is refreshed first, then the session emits ended, and endPolled comes last, when listeners
// can rely on the end having been handled.
TEST_F(SessionTest, ThePositionDutyRefreshesThenPollsTheEndAndOnlyRunningDutiesFire) {
    Session session(engine);
    PlaybackMonitor monitor(session);
    std::vector<std::string> order;
    QObject::connect(&monitor, &PlaybackMonitor::positionDue,
                     [&](const Session::Snapshot&) { order.push_back("bar"); });
    QObject::connect(&session, &Session::ended, [&] { order.push_back("ended"); });
    QObject::connect(&monitor, &PlaybackMonitor::endPolled, [&] { order.push_back("after-end"); });
    QObject::connect(&monitor, &PlaybackMonitor::elapsedDue,
                     [&](const Session::Snapshot&) { order.push_back("elapsed"); });
    session.song().CurrentSongPath = "/m/a.wav";
    session.song().SongEnded = true;
    // Runs the duty directly, without a timer or the event loop, so the order can be checked at
    // once.
    monitor.runDuty(PlaybackMonitor::Duty::Position);
    EXPECT_EQ(order, (std::vector<std::string>{"bar", "ended", "after-end"}));

    order.clear();
    monitor.setRunning("tmrMidiTest", true);
    // An ASSERT, since order[0] is read next and would be undefined on an empty list.
    ASSERT_TRUE(runEventsUntil([&] { return order.size() >= 3; }, 3000));
    EXPECT_EQ(order[0], "bar");
    for (const std::string& o : order)
        EXPECT_NE(o, "elapsed"); // TimTps is off
    // Switched off before the locals go: `order` was declared after `monitor`, so it is destroyed
    // first, while the connected lambdas still refer to it.
    monitor.setRunning("tmrMidiTest", false);
}

} // namespace
} // namespace sonavel::app
