// The archive's player on the offline output: unpacking into the archive folder, the mixer and
// its tracks in the song record, position and time from track 0, the group seek, the end.
#include "app/ArchiveSongPlayer.h"
#include "support/ArchiveFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sonavel::app {
namespace {

// Runs the player against an engine without a sound device, where time passes only as the test
// renders it. The order of the members matters: the player is built from the directory, the engine
// and the song, so it comes last and is destroyed first.
class ArchiveSongPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine.init(0, 44100, engine::flags::kDeviceOffline)); }
    // Renders that much audio, 44100 frames a second to match the rate given to init(). Not to be
    // confused with player.play(), which starts the song.
    void play(double seconds) {
        ASSERT_TRUE(engine.render(nullptr, static_cast<std::size_t>(seconds * 44100)));
    }
    double secondsOf(engine::Handle h) const {
        return engine.channelBytes2Seconds(h, engine.channelGetPosition(h));
    }

    testsupport::TempDir dir;
    engine::Engine engine;
    SongRecord song;
    ArchiveSongPlayer player{engine, song, dir.file("TMPK")};
};

TEST_F(ArchiveSongPlayerTest, BuildsTheMixOfItsTracksAndReportsTrackZerosTime) {
    const std::string archive = testsupport::writeSongArchive(dir.path().string(), "song", 3.0);
    ASSERT_TRUE(player.open(archive));
    EXPECT_EQ(player.trackNames(), (std::vector<std::string>{"A.wav", "B.wav", "ZZZZ.MP3"}));
    EXPECT_EQ(song.TrackCount, 3);
    EXPECT_NE(song.PlaybackHandle, 0u);
    for (const engine::Handle track : song.TrackHandles)
        EXPECT_NE(track, 0u);
    EXPECT_NEAR(player.length(), 3.0, 0.01);
    EXPECT_TRUE(std::filesystem::exists(dir.file("TMPK/LIRICA.LRC")));

    player.play();
    play(1.0);
    ASSERT_TRUE(player.position().has_value());
    // The tight tolerance shows that the position is read from track 0 itself; the elapsed time
    // below is compared with the rendered second and gets more room.
    EXPECT_NEAR(*player.position(), secondsOf(song.TrackHandles[0]), 1e-9);
    EXPECT_NEAR(*player.elapsedSeconds(), 1.0, 0.15);
    EXPECT_GT(engine.channelGetLevel(song.PlaybackHandle) & 0xffff, 0);

    player.seek(2.0);
    for (const engine::Handle track : song.TrackHandles)
        EXPECT_NEAR(secondsOf(track), 2.0, 0.03) << "every track moves together";
    player.seek(50.0); // past every end: each track stops at its own end, none is refused
    EXPECT_NEAR(secondsOf(song.TrackHandles[0]), 3.0, 0.01);
    player.seek(2.5);
    // From 2.5 s, another 1.5 s of rendering passes the 3 s end of the tracks.
    play(1.5);
    EXPECT_TRUE(song.SongEnded) << "the mix ends when all its tracks have";

    player.stop();
    EXPECT_EQ(song.PlaybackHandle, 0u);
    // Stopping must free the tracks as well as the mix, so no channel remains in the engine.
    EXPECT_EQ(engine.channelCount(), 0u);
}

TEST_F(ArchiveSongPlayerTest, AnArchiveThatCannotBeUnpackedPlaysNothingAndSaysWhy) {
    // The signature of a ZIP entry followed by almost nothing: it looks like an archive at first
    // but breaks off inside the header.
    testsupport::writeBytes(dir.file("broken.KZB"), {'P', 'K', 3, 4, 0, 0});
    EXPECT_FALSE(player.open(dir.file("broken.KZB")));
    EXPECT_FALSE(player.unpackResult().detail.empty());
    EXPECT_EQ(song.TrackCount, 0);
    EXPECT_LT(player.length(), 0.0);
    // Playing after a failed open must still raise the end flag, so that code waiting for the
    // song's end is not left hanging.
    player.play();
    play(0.1);
    EXPECT_TRUE(song.SongEnded) << "an empty mix ends at once";
}

} // namespace
} // namespace sonavel::app
