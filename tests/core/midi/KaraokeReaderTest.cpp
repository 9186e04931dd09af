/*
 * Checks what is read from a MIDI file for display and timing: format, melody channel, tempo, tick
 * length, title, artist and key. Songs are built in memory or saved to a temporary folder, and the
 * reader fills a facts object that may still hold the values of the previous song. Some fields are
 * replaced on each read while others survive when the new file has nothing for them, so several
 * tests preset the facts first. The text fields have fixed widths and are filled with blanks or
 * cut.
 */
#include "core/midi/KaraokeReader.h"

#include "core/midi/LyricTables.h"
#include "support/MidiFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace sonavel::core;
using namespace sonavel::testsupport;

namespace {

// The facts parameter is a copy that plays the previous song's state; the reader updates it in
// place and the updated copy is returned.
KaraokeFacts factsOf(const std::vector<std::uint8_t>& bytes, const std::string& name = "song.mid",
                     KaraokeFacts facts = {}) {
    KaraokeReader::readFacts(bytes, name, facts);
    return facts;
}

// Also cuts text that is longer than the width, since resize works both ways.
std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

TEST(KaraokeReader, ReadsTheFactsOfAFormatOneSong) {
    const KaraokeFacts facts = factsOf(lyricSong(1).bytes());
    EXPECT_EQ(facts.MidiFormatType, 1);
    EXPECT_EQ(facts.MelodyChannel, 0);
    EXPECT_EQ(facts.TempoMicros, 500000.0);
    // Microseconds per quarter note, divided by 96 ticks per quarter note, then by 1000 to get
    // milliseconds.
    EXPECT_DOUBLE_EQ(facts.MsPerTick, 500000.0 / 96.0 / 1000.0); // 5.2083333...
    // This field holds the tempo text: 60000000 / 500000 = 120 beats per minute.
    EXPECT_EQ(facts.Yizear, "120");
    EXPECT_EQ(facts.Title, padded("Little Star", 30));
    // The copyright excerpt starts at its ninth character, the space after "(C) 2020", and
    // the bytes after the event fill the field.
    ASSERT_EQ(facts.Artist.size(), 20u);
    EXPECT_EQ(facts.Artist.substr(0, 12), " Nobody Else");
    // The length is given because the bytes include zeros, at which a plain C string would end.
    EXPECT_EQ(facts.Artist.substr(12), std::string("\x00\xFF\x51\x03\x07\xA1\x20\x00", 8));
    EXPECT_EQ(facts.GENERE, "Do");
}

TEST(KaraokeReader, AFormatZeroSongUsesChannelFourAsMelody) {
    KaraokeFacts before;
    // Preset to another channel, so that the 3 can only come from reading the song. Channels count
    // from 0, which makes it the fourth.
    before.MelodyChannel = 0;
    EXPECT_EQ(factsOf(lyricSong(0).bytes(), "a.mid", before).MelodyChannel, 3);
}

// Positive sf counts sharps, negative sf counts flats. Names exist from -6 to 5 and anything
// outside gives an empty text. Each pitch has one spelling whichever way the signs go, so six
// flats read "Fa#" and four sharps in minor "Rebm".
TEST(KaraokeReader, NamesKeysInItalian) {
    struct Case {
        int sf;
        bool minor;
        const char* name;
    };
    for (const Case c :
         {Case{0, false, "Do"}, Case{0, true, "Lam"}, Case{3, true, "Fa#m"}, Case{4, true, "Rebm"},
          Case{-6, false, "Fa#"}, Case{-3, true, "Dom"}, Case{-1, false, "Fa"}, Case{-1, true, "Rem"},
          Case{5, false, "Si"}, Case{6, false, ""}, Case{7, true, ""}, Case{-7, false, ""}}) {
        const KaraokeFacts facts = factsOf(lyricSong(1, c.sf, c.minor).bytes());
        EXPECT_EQ(facts.GENERE, c.name) << c.sf << " " << c.minor;
        EXPECT_EQ(facts.KeyName, c.name);
    }
    EXPECT_EQ(KaraokeReader::italianKeyName(2, 0), "Re");
    EXPECT_EQ(KaraokeReader::italianKeyName(2, 2), "");
}

// 666667 microseconds give 89.99996 beats, rounded to 90 and filled with a blank. 60000 give 1000
// beats, of which three characters leave "100".
TEST(KaraokeReader, TempoTextRoundsAndKeepsThreeCharacters) {
    struct Case {
        std::uint32_t micros;
        const char* text;
    };
    for (const Case c : {Case{500000, "120"}, Case{600000, "100"}, Case{666667, "90 "}, Case{60000, "100"}}) {
        SmfWriter writer(0, 480);
        writer.addTrack().tempo(0, c.micros).note(0, 10, 0, 60);
        EXPECT_EQ(factsOf(writer.bytes()).Yizear, c.text) << c.micros;
    }
}

TEST(KaraokeReader, WithoutATempoEventThePreviousTickLengthStays) {
    KaraokeFacts previous;
    previous.MsPerTick = 1.25;
    previous.TempoMicros = 400000;
    SmfWriter writer(1, 480);
    writer.addTrack().note(0, 10, 0, 60);
    const KaraokeFacts facts = factsOf(writer.bytes(), "x.mid", previous);
    EXPECT_EQ(facts.MsPerTick, 1.25);
    EXPECT_EQ(facts.TempoMicros, 400000);
    // A tempo of 400000 would read 150, so this text is the default and is not worked out from the
    // kept value.
    EXPECT_EQ(facts.Yizear, "120");
    EXPECT_EQ(facts.KeySignatureBytes, "**");
    EXPECT_EQ(facts.GENERE, "");
}

TEST(KaraokeReader, CopyrightAndTitleFallBackInOrder) {
    SmfWriter lowerC(0, 96);
    lowerC.addTrack().text(0, "made (c)ACME Music Co").note(0, 10, 0, 60);
    const KaraokeFacts c = factsOf(lowerC.bytes());
    // The excerpt takes ten characters after the "(c)" mark, which drops " Co", and blanks fill
    // the rest of the 20.
    EXPECT_EQ(c.Artist, padded("ACME Music", 20));
    EXPECT_EQ(c.Title, padded("made (c)ACME Music Co", 30)); // the first text event

    SmfWriter bare(0, 96);
    bare.addTrack().note(0, 10, 0, 60);
    const KaraokeFacts none = factsOf(bare.bytes());
    EXPECT_EQ(none.Artist, std::string(20, ' '));
    EXPECT_EQ(none.Title, std::string(30, ' '));

    SmfWriter longName(0, 96);
    longName.addTrack().name("A Very Long Track Name That Goes On And On").note(0, 10, 0, 60);
    EXPECT_EQ(factsOf(longName.bytes()).Title, "A Very Long Track Name That Go");
}

// The file name's ending, in either case, decides where the title comes from. The same bytes named
// .mid fall back to the first text event.
TEST(KaraokeReader, AKarFileTakesItsTitleFromTheAtTLine) {
    const auto bytes = karaokeSong().bytes();
    const KaraokeFacts kar = factsOf(bytes, "Love.KAR");
    ASSERT_EQ(kar.Title.size(), 30u);
    EXPECT_EQ(kar.Title.substr(0, 4), "Love");
    // The last ten places stay blank, so the excerpt itself is at most 20 characters long.
    EXPECT_EQ(kar.Title.substr(20), std::string(10, ' '));
    EXPECT_EQ(factsOf(bytes, "Love.mid").Title, padded("@KMIDI KARAOKE FILE", 30));
}

TEST(KaraokeReader, AnEmptyOrMissingFileShowsEmptyFactsAndKeepsTheTiming) {
    TempDir dir;
    writeBytes(dir.file("empty.mid"), {});
    for (const std::string& path : {dir.file("empty.mid"), dir.file("missing.mid")}) {
        KaraokeFacts facts;
        LyricTables tables;
        KaraokeReader::getKaraoke(dir.file("song.mid"), facts, tables); // nothing there yet
        // Set after the first call, so that the call below is the only one that could change them.
        facts.MidiFormatType = 1;
        facts.TempoMicros = 500000;
        facts.MsPerTick = 5.0;
        EXPECT_FALSE(KaraokeReader::getKaraoke(path, facts, tables));
        EXPECT_EQ(facts.MidiFormatType, 1);
        EXPECT_EQ(facts.MsPerTick, 5.0);
        EXPECT_EQ(facts.Title, std::string(30, ' '));
        EXPECT_EQ(facts.Artist, std::string(20, ' '));
        EXPECT_EQ(facts.Yizear, "120");
        EXPECT_EQ(facts.GENERE, "");
        EXPECT_FALSE(tables.HasLyrics);
    }
}

TEST(KaraokeReader, GetKaraokeReadsFactsAndLyricsOfTheFile) {
    TempDir dir;
    karaokeSong().save(dir.file("love.kar"));
    KaraokeFacts facts;
    LyricTables tables;
    EXPECT_TRUE(KaraokeReader::getKaraoke(dir.file("love.kar"), facts, tables));
    EXPECT_DOUBLE_EQ(facts.MsPerTick, 500000.0 / 120.0 / 1000.0);
    EXPECT_EQ(tables.SyllableTable.size(), karaokeTexts().size() + 1);
    // At 120 ticks per quarter note, tick 240 is two beats in, which is 1000 ms at this tempo.
    EXPECT_DOUBLE_EQ(tables.SyllableTable[3].StartMs, 240 * facts.MsPerTick);
}

} // namespace
