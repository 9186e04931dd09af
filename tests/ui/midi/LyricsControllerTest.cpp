/*
 * Runs songs with and without lyrics through the player and checks which line is highlighted,
 * which timers run and what is painted into Picture3. Most tests wrap tag bytes around generated
 * MP3 audio, load the file and press CmdPlw, then wait in real time until the controller's last
 * frame reaches a line. Loading fills the lyric tables, and playing starts the two timers if there
 * is something to show. The last test needs no song: it hands text to Show_Lyrics and calls the
 * timer handler itself.
 */
#include "ui/midi/LyricsController.h"

#include "support/TagFixtures.h"
#include "ui/audio/PlayerFixture.h"
#include "ui/widgets/PictureBox.h"

#include <fstream>

namespace sonavel::uitest {
namespace {

using testsupport::Bytes;

class LyricsControllerTest : public PlayerFixture {
protected:
    ui::LyricsController& lyrics() { return *window().findChild<ui::LyricsController*>(); }
    ui::PictureBox& picture3() { return *window().control<ui::PictureBox>("Picture3"); }
    bool timerOn(const char* name) { return window().timerRunning(name); }
    // There is no frame until something has been drawn, so that is tested first. Lines count from
    // 1.
    bool lineShown(std::int32_t line) {
        return lyrics().lastFrame() && lyrics().lastFrame()->CurrentLine == line;
    }

    // A 3-second MP3 with `front` before its audio and `back` after it.
    std::string mp3Song(const std::string& name, const Bytes& front, const Bytes& back) {
        const std::string wav = sineSong(name + ".wav", 440, 3.0);
        const std::string encoded = songs.file(name + ".plain.mp3");
        EXPECT_TRUE(testsupport::encodeMp3(wav, encoded));
        std::ifstream in(encoded, std::ios::binary);
        // The extra parentheses keep this from being read as a function declaration.
        const Bytes audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string path = songs.file(name + ".mp3");
        std::ofstream out(path, std::ios::binary);
        // The order matters: an ID3v2 tag is looked for at the start of a file, Lyrics3 and ID3v1
        // at its end. Either part may be empty, which leaves plain audio on that side. The stream
        // closes on return, before the caller loads the file.
        for (const Bytes* part : {&front, &audio, &back})
            out.write(reinterpret_cast<const char*>(part->data()),
                      static_cast<std::streamsize>(part->size()));
        return path;
    }
};

TEST_F(LyricsControllerTest, Lyrics3LinesAreHighlightedInTimeAndStopClearsThem) {
    Bytes tail = testsupport::lyrics3Block({{"LYR", "[00:00]First line\r\n[00:01]Second line"}});
    // The ID3v1 tag has to be the very last part, as a Lyrics3 block stands directly in front of
    // it.
    testsupport::appendBytes(tail, testsupport::id3v1Tag("Song", "Band", "440"));
    load(mp3Song("lrc", {}, tail));
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_TRUE(timerOn("Timer1"));
    EXPECT_TRUE(timerOn("tmrSYLTmp3"));
    ASSERT_TRUE(waitUntil([&] { return lineShown(2); }));
    EXPECT_GE(lyrics().lyricTime().AudioLyricSeconds, 1.0);
    const core::LyricsFrame& f = *lyrics().lastFrame();
    // Line 2 opens the second pair, in the lower half; the end marker follows it.
    EXPECT_EQ(f.rows[0].text, "SECOND LINE");
    // The sung part equals the whole text, so the line is highlighted to its end. The tag's small
    // letters have become capitals.
    EXPECT_EQ(f.rows[0].sung, "SECOND LINE");
    EXPECT_EQ(f.rows[0].y, 130);
    EXPECT_EQ(f.rows[1].text, core::LyricsLayout::kLyricsEndMarker);
    EXPECT_FALSE(picture3().image().isNull());
    EXPECT_EQ(picture3().image().size(), picture3().size());

    ASSERT_TRUE(press("CmdStw"));
    EXPECT_FALSE(timerOn("Timer1"));
    EXPECT_FALSE(timerOn("tmrSYLTmp3"));
    EXPECT_TRUE(picture3().image().isNull());
}

TEST_F(LyricsControllerTest, SyltSyllablesOfAnMp3Song) {
    testsupport::Id3v2Builder tag;
    // Times are in milliseconds. The line feed in front of "Bye" opens a new line, so four
    // syllables make two lines: "Hello world" and "Bye".
    tag.sylt({{"Hel", 0}, {"lo ", 300}, {"world", 600}, {"\nBye", 900}});
    load(mp3Song("sylt", tag.bytes(), {}));
    EXPECT_TRUE(lyrics().tables().HasLyrics);
    EXPECT_EQ(lyrics().tables().LineCount, 2);
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_TRUE(waitUntil([&] { return lineShown(2); }));
    EXPECT_EQ(lyrics().lastFrame()->rows[0].text, "BYE");
    // One past the last of the four syllables: none is left to wait for.
    EXPECT_EQ(songRecord().SylIndex, 5);
}

TEST_F(LyricsControllerTest, SongWithoutLyricsRunsNoLyricClock) {
    load(mp3Song("plain", {}, {}));
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_FALSE(timerOn("Timer1"));
    EXPECT_FALSE(timerOn("tmrSYLTmp3"));
    // Gives a clock that was started by mistake time to draw something.
    runFor(300);
    EXPECT_FALSE(lyrics().lastFrame());
    EXPECT_TRUE(picture3().image().isNull());
}

TEST_F(LyricsControllerTest, NextSongWithoutLyricsShowsNothingOfThePrevious) {
    testsupport::Id3v2Builder tag;
    tag.sylt({{"Earlier", 0}});
    load(mp3Song("earlier", tag.bytes(), {}));
    ASSERT_TRUE(press("CmdPlw"));
    ASSERT_TRUE(waitUntil([&] { return lineShown(1); }));
    ASSERT_TRUE(press("CmdStw"));

    // Loading alone has to empty the tables. Otherwise Play would find the old line and start the
    // lyric timers for a song that has none.
    load(mp3Song("plain", {}, {}));
    EXPECT_FALSE(lyrics().tables().HasLyrics);
    EXPECT_EQ(lyrics().tables().LineCount, 0);
    ASSERT_TRUE(press("CmdPlw"));
    EXPECT_FALSE(timerOn("Timer1"));
    runFor(300);
    EXPECT_TRUE(picture3().image().isNull());
}

TEST_F(LyricsControllerTest, LyricFileTextIsDrawnIntoPicture3) {
    picture3().resize(600, 200); // large enough to see every row
    // The second line is due only after nine seconds, so it cannot come up while the test calls
    // the ticks by hand.
    ASSERT_TRUE(lyrics().Show_Lyrics("[00:00]Sung now\r\n[00:09]Later\r\n"));
    EXPECT_TRUE(timerOn("Timer1"));
    EXPECT_TRUE(timerOn("tmrSYLTmp3"));
    lyrics().timer1Tick(); // the run's first draw: the first lines before anything is sung
    lyrics().timer1Tick(); // line 1 is due at 0 ms
    ASSERT_TRUE(lineShown(1));
    const QImage image = picture3().image();
    ASSERT_EQ(image.size(), QSize(600, 200));
    int red = 0;
    int white = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Sung text is red and text still to come is white. The limits leave room for smoothed
            // edges; pixels mixed with the background count as neither.
            const bool isRed = c.red() > 200 && c.green() < 80 && c.blue() < 80;
            const bool isWhite = c.red() > 215 && c.green() > 215 && c.blue() > 215;
            if (isRed) {
                EXPECT_TRUE(y >= 70 && y < 102) << "red outside row B at " << x << "," << y;
            }
            red += isRed ? 1 : 0;
            // White is counted from y = 130 down, where the next pair of lines begins, so that
            // "LATER" is what is found.
            white += isWhite && y >= 130 ? 1 : 0; // the next pair below
        }
    // More than a few stray pixels are asked for, so real letters must have been drawn in both
    // colours.
    EXPECT_GT(red, 50);
    EXPECT_GT(white, 50);
    lyrics().timer1Tick(); // "LATER" is not due yet
    EXPECT_TRUE(lineShown(1));
}

} // namespace
} // namespace sonavel::uitest
