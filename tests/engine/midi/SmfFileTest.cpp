/*
 * Feeds the MIDI file parser with generated songs, then with bytes altered in known places, and
 * checks what it reports. Well-formed songs must give back the tracks, events, text marks and
 * timing they were written with. Damaged input ends either in an error code or in a successful
 * parse with the damage flag set and the readable events kept. Most tests parse from memory; those
 * on size limits, missing files and fuzz seeds go through load() and temporary files.
 */
#include "engine/midi/SmfFile.h"

#include "support/MidiFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace sonavel::engine;
using namespace sonavel::testsupport;

namespace {

// The result of parse() is dropped here, so a test that depends on success has to check error()
// itself.
SmfFile parsed(const std::vector<std::uint8_t>& bytes) {
    SmfFile file;
    file.parse(bytes);
    return file;
}

TEST(SmfFile, ReadsTheHeaderTracksAndLyricMarksOfBothFormats) {
    for (const int format : {0, 1}) {
        const SmfFile file = parsed(lyricSong(format).bytes());
        ASSERT_EQ(file.error(), SmfError::None) << format;
        EXPECT_FALSE(file.damaged());
        EXPECT_EQ(file.format(), format);
        EXPECT_EQ(file.trackCount(), format == 0 ? 1 : 2);
        EXPECT_EQ(file.ticksPerQuarter(), 96);
        const auto marks = file.marks(meta::kLyric);
        ASSERT_EQ(marks.size(), lyricSyllables().size());
        for (std::size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].text, lyricSyllables()[i]);
            // The fixture puts one syllable on each quarter note, the first at tick 96 and not at
            // 0.
            EXPECT_EQ(marks[i].tick, 96 * (i + 1));
        }
        // The song runs 90 ticks past its last syllable.
        EXPECT_EQ(file.lengthTicks(), 96u * lyricSyllables().size() + 90);
    }
}

TEST(SmfFile, MarksOfAllTracksComeInTimeOrder) {
    SmfWriter writer(1, 96);
    // Reading the tracks one after the other would give "adbc"; only a merge by tick gives "abcd".
    // Track numbers start at 0, so "c" comes from track 1.
    writer.addTrack().text(0, "a").text(300, "d");
    writer.addTrack().text(100, "b").text(200, "c");
    const auto marks = parsed(writer.bytes()).marks(meta::kText);
    ASSERT_EQ(marks.size(), 4u);
    EXPECT_EQ(marks[0].text + marks[1].text + marks[2].text + marks[3].text, "abcd");
    EXPECT_EQ(marks[2].track, 1);
}

TEST(SmfFile, RunningStatusGivesTheSameEventsAsFullStatusBytes) {
    auto song = [](bool running) {
        SmfWriter writer(0, 96);
        writer.useRunningStatus(running);
        writer.addTrack()
            .note(0, 48, 2, 60)
            .note(48, 48, 2, 62)
            .controller(96, 2, 7, 90)
            .controller(97, 2, 10, 3);
        return parsed(writer.bytes());
    };
    const SmfFile full = song(false), running = song(true);
    // The shorter file proves that status bytes really were left out. Without this check the test
    // could compare two identical files.
    ASSERT_LT(running.bytes().size(), full.bytes().size());
    ASSERT_EQ(running.events().size(), full.events().size());
    for (std::size_t i = 0; i < full.events().size(); ++i) {
        EXPECT_EQ(running.events()[i].status, full.events()[i].status);
        EXPECT_EQ(running.events()[i].data1, full.events()[i].data1);
        EXPECT_EQ(running.events()[i].tick, full.events()[i].tick);
    }
}

TEST(SmfFile, ReadsTempoAndSmpteDivision) {
    const SmfFile tempo = parsed(tempoChangeSong().bytes());
    std::vector<std::uint32_t> tempi;
    // tempoOf() gives 0 for an event that is not a tempo change, which serves as the filter here.
    for (const auto& e : tempo.events())
        if (tempo.tempoOf(e))
            tempi.push_back(tempo.tempoOf(e));
    EXPECT_EQ(tempi, (std::vector<std::uint32_t>{500000, 666667}));

    auto bytes = lyricSong(1).bytes();
    bytes[12] = 0xE2; // -30 frames per second
    bytes[13] = 80;
    const SmfFile smpte = parsed(bytes);
    ASSERT_EQ(smpte.error(), SmfError::None);
    EXPECT_TRUE(smpte.isSmpte());
    // The header stores the rate as a negative number (0xE2 is 226 - 256 = -30), but the parser
    // returns it as positive.
    EXPECT_DOUBLE_EQ(smpte.smpteFramesPerSecond(), 30.0);
    EXPECT_EQ(smpte.smpteTicksPerFrame(), 80);
}

// Damaged and foreign input: a clear error, or the events before the damage.
TEST(SmfFile, HostileInputFailsClearlyOrKeepsWhatWasReadable) {
    const auto good = karaokeSong().bytes();
    auto truncated = good;
    // Cutting the end leaves the header and the earlier events whole, so parsing succeeds with the
    // damage flag set.
    truncated.resize(good.size() - 40);
    auto hugeChunk = lyricSong(0).bytes();
    // The header chunk takes bytes 0 to 13 and the track's tag 14 to 17, so these are the top
    // three of the four length bytes. They claim over 2 billion bytes in a tiny file.
    hugeChunk[18] = hugeChunk[19] = hugeChunk[20] = 0x7F; // the track's length
    auto longHeader = good;
    // This is the highest byte of the header chunk's length, which now reaches far past the end.
    longHeader[4] = 0x40;
    auto format3 = good;
    format3[9] = 3;
    auto zero = good;
    zero[12] = zero[13] = 0;
    auto smpteZero = good;
    // The division is not zero as a whole here, but 25 frames of 0 ticks still give no ticks per
    // second, so it counts as zero too.
    smpteZero[12] = 0xE7;
    smpteZero[13] = 0;
    SmfWriter noStatus(0, 96);
    // Running status repeats the previous status byte, and at the start of a track there is none.
    // The damage comes before the first event, so nothing readable is left.
    noStatus.addTrack().raw(0, {0x40, 0x7F}).note(10, 10, 0, 60);
    SmfWriter longVlq(0, 96);
    // A variable-length number has at most four bytes. The high bit is set in four bytes here,
    // which calls for a fifth. The note before it is intact and must be kept.
    longVlq.addTrack().note(0, 10, 0, 60).raw(20, {0xFF, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01});
    const std::vector<std::uint8_t> mp3{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 10, 0xFF, 0xFB, 0x90, 0x44, 0, 0};

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        SmfError error;
        bool damaged;
    };
    const Case cases[] = {
        {"truncated track", truncated, SmfError::None, true},
        {"chunk length past the end", hugeChunk, SmfError::None, true},
        {"header length past the end", longHeader, SmfError::BadHeader, false},
        {"format 3", format3, SmfError::BadHeader, false},
        {"zero division", zero, SmfError::ZeroDivision, false},
        {"SMPTE with 0 ticks per frame", smpteZero, SmfError::ZeroDivision, false},
        {"running status at track start", noStatus.bytes(), SmfError::NoTracks, true},
        {"five-byte length", longVlq.bytes(), SmfError::None, true},
        {"MP3 bytes", mp3, SmfError::NotMidi, false},
        {"empty", {}, SmfError::NotMidi, false},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 14), SmfError::NoTracks,
         false},
    };
    for (const Case& c : cases) {
        SmfFile file;
        EXPECT_EQ(file.parse(c.bytes), c.error == SmfError::None) << c.name;
        EXPECT_EQ(file.error(), c.error) << c.name;
        // The damage flag is compared only for input that parses, so its value in the rows with an
        // error has no effect.
        if (c.error == SmfError::None) {
            EXPECT_EQ(file.damaged(), c.damaged) << c.name;
            EXPECT_FALSE(file.events().empty()) << c.name;
        }
    }
    SmfFile cut;
    ASSERT_TRUE(cut.parse(truncated));
    // Some text marks are lost with the cut end, but the first must be unchanged.
    EXPECT_LT(cut.marks(meta::kText).size(), karaokeTexts().size());
    EXPECT_EQ(cut.marks(meta::kText).front().text, karaokeTexts().front());
}

TEST(SmfFile, FilesThatCannotBeSongsAreRefusedBeforeReading) {
    TempDir dir;
    const std::string big = dir.file("big.mid");
    writeBytes(big, lyricSong(0).bytes());
    // The file begins with a valid song and is only stretched to 50 MiB, so its size is the only
    // reason to refuse it.
    std::filesystem::resize_file(big, 50u << 20);
    SmfFile file;
    EXPECT_FALSE(file.load(big));
    EXPECT_EQ(file.error(), SmfError::TooLarge);
    EXPECT_FALSE(file.load(dir.file("missing.mid")));
    EXPECT_EQ(file.error(), SmfError::FileOpen);
    EXPECT_FALSE(smfErrorText(SmfError::NotMidi).empty());

    const std::string good = dir.file("good.kar");
    karaokeSong().save(good);
    // The same object has just failed twice. A successful load must not be held back by those
    // errors.
    EXPECT_TRUE(file.load(good));
    EXPECT_EQ(file.marks(meta::kText).size(), karaokeTexts().size());
}

} // namespace

namespace {

// The seed files of the MIDI fuzz targets: every one is read the way its name says. With
// SONAVEL_MIDI_SEED_DIR set, they are left in that folder for a fuzzing run.
TEST(MidiSeeds, EverySeedReadsAsItsNameSays) {
    TempDir dir;
    const char* keep = std::getenv("SONAVEL_MIDI_SEED_DIR");
    const std::string folder = keep ? std::string(keep) : dir.path().string();
    writeMidiSeeds(folder);
    int seeds = 0;
    // The whole folder is read, so any other file in a folder named by the variable is also
    // expected to parse without damage.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        SmfFile file;
        const bool ok = file.load(entry.path().string());
        ++seeds;
        if (name == "zero-division.mid") {
            EXPECT_EQ(file.error(), SmfError::ZeroDivision);
        } else if (name == "running-status-at-start.mid") {
            // Loading fails because no event could be read, yet the damage flag must still be set.
            EXPECT_FALSE(ok);
            EXPECT_TRUE(file.damaged());
        } else {
            EXPECT_TRUE(ok) << name;
            EXPECT_EQ(file.damaged(), name == "truncated.kar") << name;
        }
    }
    // An empty folder would pass the loop without checking anything; the minimum count prevents
    // that.
    EXPECT_GE(seeds, 10);
}

} // namespace
