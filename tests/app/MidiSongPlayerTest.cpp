// MIDI and KAR songs played through the session by their player: the stream in the song
// record, length, bar position in ticks / 120, pause, seek, stop, the end and bad files.
#include "app/MidiSongPlayer.h"
#include "app/CoreApplication.h"
#include "app/Session.h"
#include "support/MidiFixtures.h"
#include "support/TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace sonavel::app {
namespace {

// Each test gets an engine of its own with the sine font already set, because a MIDI song needs a
// sound font to be heard. The Session is a local of the test body, so it is destroyed before
// TearDown frees the engine it refers to.
class MidiSongPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureCoreApplication();
        ASSERT_TRUE(engine.init(-1, 44100));
        testsupport::writeSineSoundFont(songs.file("sine.sf2"));
        const engine::Handle font = engine.midiFontInit(songs.file("sine.sf2"));
        ASSERT_NE(font, 0u);
        // Handle 0 stands in the place of a stream here: no song is open yet, and the tests open
        // theirs later without setting a font again.
        ASSERT_TRUE(engine.midiStreamSetFont(0, font));
    }
    void TearDown() override { engine.free(); }

    // Writes a song of the wanted length into the temporary folder and returns its path, ready for
    // CurrentSongPath. The ending of `name` matters, since the tests use both .mid and .kar.
    std::string song(const std::string& name, double seconds) {
        const std::string path = songs.file(name);
        testsupport::songOfLength(seconds).save(path);
        return path;
    }

    engine::Engine engine;
    testsupport::TempDir songs;
};

TEST_F(MidiSongPlayerTest, AMidiSongOpensPlaysPausesSeeksAndStops) {
    Session session(engine);
    session.song().CurrentSongPath = song("a.mid", 3.4);
    ASSERT_TRUE(session.prepare());
    ASSERT_TRUE(session.open());
    // SongSeconds holds whole seconds, so 3.4 s reads as 3; the tick length below keeps the
    // fraction.
    EXPECT_EQ(session.song().SongSeconds, 3);
    // Copied because stop() sets the record's handle to 0, and the engine is still asked about the
    // old stream afterwards.
    const engine::Handle h = session.song().PlaybackHandle;
    ASSERT_NE(h, 0u);
    // 960 ticks pass in a second, so 3.4 s is tick 3264, which is 27.2 on the bar.
    EXPECT_EQ(engine.channelGetLength(h, engine::PosMode::MidiTick), std::lround(3.4 * 960));
    ASSERT_TRUE(session.snapshot().position.has_value());
    EXPECT_EQ(*session.snapshot().position, 0.0);

    session.start();
    EXPECT_EQ(engine.channelIsActive(h), engine::ActiveState::Playing);
    session.togglePause();
    EXPECT_EQ(engine.channelIsActive(h), engine::ActiveState::Paused);
    // The bar counts ticks / 120: 16 is tick 1920, 2 s into the song at 120 BPM.
    session.seek(16.0);
    // The song is still paused here, so the position stands still and can be compared exactly; a
    // playing stream would have moved on.
    ASSERT_TRUE(session.snapshot().position.has_value());
    EXPECT_DOUBLE_EQ(*session.snapshot().position, 16.0);
    ASSERT_TRUE(session.snapshot().elapsed.has_value());
    EXPECT_NEAR(*session.snapshot().elapsed, 2.0, 0.001);
    session.togglePause();
    EXPECT_EQ(engine.channelIsActive(h), engine::ActiveState::Playing);

    session.stop();
    EXPECT_EQ(session.song().PlaybackHandle, 0u);
    EXPECT_EQ(engine.channelIsActive(h), engine::ActiveState::Stopped);
    EXPECT_FALSE(session.snapshot().position.has_value());
}

TEST_F(MidiSongPlayerTest, TheEndFreesTheStreamAndOnlyRaisesTheFlag) {
    Session session(engine);
    int midiEnds = 0;
    session.hooks().MidiEnd = [&] { ++midiEnds; };
    session.song().CurrentSongPath = song("short.kar", 0.5);
    ASSERT_TRUE(session.prepare());
    ASSERT_TRUE(session.open());
    const engine::Handle h = session.song().PlaybackHandle;
    session.start();
    ASSERT_TRUE(runEventsUntil([&] { return session.song().SongEnded.load(); }));
    // The end sync raises the flag just before the engine frees the auto-free stream.
    EXPECT_TRUE(runEventsUntil([&] { return engine.channelGetLength(h) == -1; }))
        << "freed by the engine at its end";
    EXPECT_EQ(engine.channelIsActive(h), engine::ActiveState::Stopped);
    // The event loop has run past the end by now, so a count of 0 shows that the end itself does
    // not call the hook; pollEnd() does.
    EXPECT_EQ(midiEnds, 0);
    session.pollEnd();
    EXPECT_EQ(midiEnds, 1);
}

TEST_F(MidiSongPlayerTest, AFileThatIsNoMidiSongHasNegativeLengthAndNoStream) {
    // The two inputs are an empty file and a header that breaks off after two of the four bytes of
    // its length field.
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'M', 'T', 'h', 'd', 0, 0}}) {
        Session session(engine);
        const std::string bad = songs.file("bad.mid");
        testsupport::writeBytes(bad, bytes);
        session.song().CurrentSongPath = bad;
        // A broken file still passes prepare(); open() is the step that fails, and it reports this
        // with a length of -1 and no handle.
        ASSERT_TRUE(session.prepare());
        EXPECT_FALSE(session.open());
        EXPECT_EQ(session.song().SongSeconds, -1);
        EXPECT_EQ(session.song().PlaybackHandle, 0u);
        EXPECT_FALSE(session.snapshot().position.has_value());
    }
}

// The volume slider of audio songs leaves a MIDI song alone: its loudness is the font's.
TEST_F(MidiSongPlayerTest, TheVolumeSliderLeavesAMidiSongAlone) {
    Session session(engine);
    session.song().CurrentSongPath = song("b.mid", 1.0);
    ASSERT_TRUE(session.prepare());
    ASSERT_TRUE(session.open());
    session.setVolume(0.25f);
    // Starts at 0 so that the 1.0 expected below can come only from the engine's answer.
    float volume = 0.0f;
    ASSERT_TRUE(engine.channelGetAttribute(session.song().PlaybackHandle, engine::Attribute::Volume, volume));
    EXPECT_EQ(volume, 1.0f);
}

} // namespace
} // namespace sonavel::app
