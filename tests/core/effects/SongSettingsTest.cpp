// Per-song settings files: the three layouts byte for byte, reading back, and files that are
// empty, short, damaged, binary or huge keeping the caller's current values.
#include "core/effects/SongSettings.h"
#include "core/app/TempFolder.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace sonavel::core;
using sonavel::shelltest::TempFolder;

namespace {

// Values far from the defaults, so a field left alone and a field read back differ.
AudioSongSettings currentAudio() {
    AudioSongSettings s;
    s.vocalRemover = 0;
    s.tempo = -7;
    s.pitch = 3;
    s.volume = 77;
    s.eq = {1, 2, 3, 4, 5, 6, 7};
    return s;
}

// Each field differs from what the round trip saves, so a field the reader skips shows up in the
// comparison.
MidiSongSettings currentMidi() {
    MidiSongSettings s;
    s.soundFontPath = "/fonts/current.sf2";
    s.tempo = 4;
    s.pitch = -2;
    s.fontVolume = 3;
    s.eq = {-1, -2, -3, -4, -5, -6, -7};
    s.melodyVolume = 0;
    return s;
}

// Compares field by field. A field added to the settings has to be added here too, or the tests
// that use this would pass without checking it.
bool sameAudio(const AudioSongSettings& a, const AudioSongSettings& b) {
    return a.equaliserButton == b.equaliserButton && a.vocalRemover == b.vocalRemover && a.tempo == b.tempo &&
           a.pitch == b.pitch && a.volume == b.volume && a.eq == b.eq;
}

bool sameMidi(const MidiSongSettings& a, const MidiSongSettings& b) {
    return a.soundFontPath == b.soundFontPath && a.tempo == b.tempo && a.pitch == b.pitch &&
           a.fontVolume == b.fontVolume && a.eq == b.eq && a.melodyVolume == b.melodyVolume;
}

TEST(SongSettings, AudioLayoutByteForByte) {
    AudioSongSettings s;
    s.equaliserButton = true;
    s.vocalRemover = 1;
    s.tempo = 12;
    s.pitch = -3;
    s.volume = 50;
    s.eq = {0, 0, 0, -4, 0, 10, -10};
    EXPECT_EQ(formatAudioSettings(s),
              "True\r\n 1 \r\n 0 \r\n 0 \r\n 12 \r\n-3 \r\n 50 \r\n 0 \r\n"
              " 0 \r\n 0 \r\n 0 \r\n-4 \r\n 0 \r\n 10 \r\n-10 \r\n 0 \r\n 0 \r\n 0 \r\n");
}

// The bands start one line earlier than in the audio layout, at index 7, and the melody volume
// follows them at 14. The last three lines hold -3, the same value as the pitch.
TEST(SongSettings, MidiLayoutByteForByte) {
    MidiSongSettings s;
    s.soundFontPath = "/home/me/My Fonts/chorium.SF2";
    s.tempo = 10;
    s.pitch = -3;
    s.fontVolume = 5;
    s.eq = {1, 0, 0, 0, 0, 0, -2};
    s.melodyVolume = 127;
    EXPECT_EQ(formatMidiSettings(s),
              "/home/me/My Fonts/chorium.SF2\r\n 0 \r\n 0 \r\n 0 \r\n 10 \r\n-3 \r\n 5 \r\n"
              " 1 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n-2 \r\n 127 \r\n-3 \r\n-3 \r\n-3 \r\n");
}

TEST(SongSettings, MultitrackLayoutByteForByte) {
    MultitrackSongSettings s;
    s.equaliserButton = false;
    s.tempo = -5;
    s.pitch = 2;
    s.master = 40;
    s.eq = {0, 0, 3, 0, 0, 0, 0};
    // Each track adds two lines in the middle, so what follows has no fixed line number. Two
    // tracks make 25 lines: 14 before them, 4 for them and 7 after.
    s.tracks = {{27, 1}, {127, 0}};
    // A set switch is written as -1 here, while the equaliser button in the same file is a word.
    s.compressorOn = true;
    s.compressorLevel = 2;
    s.volume = 50;
    s.reverbOn = false;
    s.reverbLevel = 20;
    EXPECT_EQ(formatMultitrackSettings(s), " 0 \r\n 0 \r\n 0 \r\nFalse\r\n-5 \r\n 2 \r\n 40 \r\n"
                                           " 0 \r\n 0 \r\n 3 \r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
                                           " 27 \r\n 1 \r\n 127 \r\n 0 \r\n"
                                           " 0 \r\n-1 \r\n 2 \r\n 50 \r\n 0 \r\n 20 \r\n 0 \r\n");
}

TEST(SongSettings, AnMp3WithTempo12AndBand3AtMinus4) {
    TempFolder app;
    AudioSongSettings s;
    s.tempo = 12;
    s.eq[3] = -4;
    // The song's folder is dropped but its extension stays, so a.mp3 and a.mid get separate
    // settings files.
    const auto file = songSettingsPath(app.path(), "/music/a.mp3");
    EXPECT_EQ(file, app.path() / "SONGCUSTOM" / "a.mp3.txt");
    // The folder has to exist first, since writeSongSettings does not create it.
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(writeSongSettings(file, formatAudioSettings(s)));

    // Binary mode keeps the carriage returns. getline cuts at the line feed only, which is why the
    // lines compared below end in "\r".
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[4], " 12 \r");
    EXPECT_EQ(lines[11], "-4 \r");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1)
        << "no temporary file is left behind";

    // Starting from other values proves that each one compared below really came from the file.
    auto back = currentAudio();
    ASSERT_TRUE(loadAudioSettings(file, back));
    EXPECT_TRUE(sameAudio(back, s));
}

TEST(SongSettings, OnlyALineTwoOfOneTicksTheVocalRemover) {
    // Blanks around the 1 do not matter. -1 does not tick the box, although the multitrack layout
    // uses it for a set switch.
    const struct {
        const char* line2;
        bool ticked;
    } cases[] = {{" 1 ", true}, {"1", true}, {" 0 ", false}, {" 2 ", false}, {"True", false}, {"-1 ", false}};
    for (const auto& c : cases) {
        AudioSongSettings s;
        readAudioSettings(std::string("False\r\n") + c.line2 + "\r\n", s);
        EXPECT_EQ(s.vocalRemoverTicked(), c.ticked) << c.line2;
    }
}

TEST(SongSettings, RoundTripsBothReadableLayouts) {
    TempFolder app;
    std::filesystem::create_directories(app.path() / "SONGCUSTOM");
    AudioSongSettings audio;
    audio.equaliserButton = true;
    audio.vocalRemover = 1;
    audio.tempo = -30;
    audio.pitch = 8;
    audio.volume = 0;
    // -10 and 10 are the outermost band values still accepted; 11 and -11 are refused in the
    // damaged texts.
    audio.eq = {-10, 10, 0, 3, -3, 9, -9};
    // A bare file name works like a full path, and accented letters and blanks stay in the
    // settings file's name.
    const auto audioFile = songSettingsPath(app.path(), "Canción de años 2.mp3");
    ASSERT_TRUE(writeSongSettings(audioFile, formatAudioSettings(audio)));
    auto audioBack = currentAudio();
    ASSERT_TRUE(loadAudioSettings(audioFile, audioBack));
    EXPECT_TRUE(sameAudio(audioBack, audio));

    MidiSongSettings midi;
    midi.soundFontPath = "/usr/share/sounds/Grand Piano, soft.sf2"; // a comma stays in the path
    midi.tempo = 20;
    midi.pitch = -10;
    midi.fontVolume = 9;
    midi.eq = {0, 1, 2, 3, 4, 5, 6};
    midi.melodyVolume = 127;
    const auto midiFile = songSettingsPath(app.path(), "/songs/Ünïcödé song.kar");
    EXPECT_EQ(midiFile.filename().string(), "Ünïcödé song.kar.txt");
    ASSERT_TRUE(writeSongSettings(midiFile, formatMidiSettings(midi)));
    auto midiBack = currentMidi();
    ASSERT_TRUE(loadMidiSettings(midiFile, midiBack));
    EXPECT_TRUE(sameMidi(midiBack, midi));
}

TEST(SongSettings, DamagedTextKeepsCurrentValues) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blank CR-only lines", std::string(18, '\r')},
        {"blank lines", std::string(18 * 2, '\n')},
        {"not numbers", "\r\ny\r\nz\r\nq\r\ntwelve\r\n3x\r\n--4\r\n\r\n" + std::string(10, 'a') + "\r\n"},
        {"out of range", "\r\n 40000 \r\n 0 \r\n 0 \r\n 31 \r\n-11 \r\n 101 \r\n 11 \r\n 11 \r\n-11 \r\n"},
        {"infinite and huge", "\r\n\r\n\r\n\r\n inf \r\n nan \r\n 1e999 \r\n"},
        {"NUL bytes", std::string("\0\0\r\n\0 5\r\n", 9)},
    };
    for (const auto& c : cases) {
        auto s = currentAudio();
        readAudioSettings(c.text, s);
        EXPECT_TRUE(sameAudio(s, currentAudio())) << c.name;
        auto m = currentMidi();
        readMidiSettings(c.text, m);
        EXPECT_TRUE(sameMidi(m, currentMidi())) << c.name;
    }
}

TEST(SongSettings, ATruncatedFileFillsOnlyWhatItHas) {
    AudioSongSettings saved;
    saved.vocalRemover = 1;
    saved.tempo = 12;
    saved.pitch = -8;
    // The cut below looks for the first line holding 10, so no earlier field may have that value.
    saved.volume = 10;
    saved.eq = {-1, -1, -1, -1, -1, -1, -1};
    const std::string text = formatAudioSettings(saved);
    // The file ends after line 6.
    const auto cut = text.find(" 10 \r\n");
    auto s = currentAudio();
    readAudioSettings(std::string_view(text).substr(0, cut), s);
    EXPECT_EQ(s.vocalRemover, 1);
    EXPECT_EQ(s.tempo, 12);
    EXPECT_EQ(s.pitch, -8);
    // The volume line is the first one missing; from there on the caller's values must stay, not
    // the defaults.
    EXPECT_EQ(s.volume, currentAudio().volume);
    EXPECT_EQ(s.eq, currentAudio().eq);
}

TEST(SongSettings, CarriageReturnsAloneEndLinesToo) {
    AudioSongSettings saved;
    saved.tempo = 5;
    saved.eq[6] = 2;
    std::string text = formatAudioSettings(saved);
    // With the line feeds gone, a lone carriage return is all that separates the lines.
    std::erase(text, '\n');
    auto s = currentAudio();
    readAudioSettings(text, s);
    EXPECT_TRUE(sameAudio(s, saved));
}

TEST(SongSettings, DecimalsRoundAndCommasEndAField) {
    auto s = currentAudio();
    // 2.6 rounds to 3, and -2.5 goes to the even -2. Text after a comma is dropped and does not
    // move into the next field as it does in readKzbInfo: the volume becomes 40, not 7.
    readAudioSettings("False\r\n 0 \r\n\r\n\r\n 2.6 \r\n-2.5, 7\r\n 40,9\r\n", s);
    EXPECT_EQ(s.tempo, 3);
    EXPECT_EQ(s.pitch, -2);
    EXPECT_EQ(s.volume, 40);
}

TEST(SongSettings, BinaryAndMissingFilesKeepCurrentValues) {
    TempFolder app;
    const auto binary = app.path() / "noise.mp3.txt";
    sonavel::testsupport::writeBytes(binary.string(), sonavel::testsupport::randomBytes(4096, 7));
    auto s = currentAudio();
    // The result says that the file could be read, not that it held usable settings, so noise
    // still returns true.
    EXPECT_TRUE(loadAudioSettings(binary, s));
    EXPECT_TRUE(sameAudio(s, currentAudio()));
    auto m = currentMidi();
    EXPECT_TRUE(loadMidiSettings(binary, m));
    EXPECT_TRUE(sameMidi(m, currentMidi()));

    // Here nothing could be read: the call returns false and the values stay as they were.
    EXPECT_FALSE(loadAudioSettings(app.path() / "missing.txt", s));
    EXPECT_FALSE(loadMidiSettings(app.path(), m)) << "a folder is not a settings file";
    EXPECT_TRUE(sameAudio(s, currentAudio()));
}

TEST(SongSettings, AHugeFileIsReadOnlyAsFarAsTheLayoutNeeds) {
    TempFolder app;
    // 100 MB: a valid start, then a hole of zero bytes (sparse, so the test writes little).
    const auto file = app.path() / "huge.mp3.txt";
    AudioSongSettings saved;
    saved.tempo = 9;
    {
        // The inner block closes the stream, so the text is in the file before resize_file extends
        // it.
        std::ofstream out(file, std::ios::binary);
        out << formatAudioSettings(saved);
    }
    std::filesystem::resize_file(file, 100u * 1024u * 1024u);
    auto s = currentAudio();
    ASSERT_TRUE(loadAudioSettings(file, s));
    EXPECT_TRUE(sameAudio(s, saved));

    // One line longer than anything read: no complete line, nothing read.
    const auto oneLine = app.path() / "oneline.mid.txt";
    {
        std::ofstream out(oneLine, std::ios::binary);
        out << std::string(200 * 1024, 'x');
    }
    std::filesystem::resize_file(oneLine, 100u * 1024u * 1024u);
    auto m = currentMidi();
    ASSERT_TRUE(loadMidiSettings(oneLine, m));
    EXPECT_TRUE(sameMidi(m, currentMidi()));
}

TEST(SongSettings, AFailedWriteReportsFailureAndLeavesNoFile) {
    TempFolder app;
    // The parent folder is missing on purpose: the write has to fail and must not create the
    // folder on the way.
    const auto file = app.path() / "no such folder" / "a.mp3.txt";
    EXPECT_FALSE(writeSongSettings(file, "x"));
    EXPECT_FALSE(std::filesystem::exists(file.parent_path()));
}

} // namespace
