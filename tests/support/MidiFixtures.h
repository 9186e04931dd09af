#pragma once

#include "support/AudioFixtures.h"
#include "support/SmfWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sonavel::testsupport {

// The MIDI and KAR songs the MIDI tests play and read, written with SmfWriter, and the sine
// sound font they render with. Each fixture says what it holds; see MidiFixtures.cpp.

// The syllables of the lyric songs, in order, as stored in the file.
const std::vector<std::string>& lyricSyllables();

// Format 0 (everything in one track, melody on channel 3) or format 1 (a conductor track with
// name, tempo and key, then a lyrics-and-melody track) with the lyric syllables as lyric
// events, division 96, tempo 500000 µs, key signature `sharps`/`minor`.
SmfWriter lyricSong(int format, int sharps = 0, bool minor = false);

// A KAR (format 1) file: "@K" and "@T" header text events, then syllables with "/", "\"
// and "|" line marks, 24 text events in all; no lyric events.
SmfWriter karaokeSong();
// The text events of karaokeSong() in order.
const std::vector<std::string>& karaokeTexts();

// 120 BPM (500000 µs) for 4 bars, then 90 BPM (666667 µs) for 4 bars; division 480; a note
// on every beat of channel 0 and a lyric every bar.
SmfWriter tempoChangeSong();
inline constexpr std::uint32_t kTempoChangeTick = 4 * 4 * 480;

// A song whose melody channel (3) keeps sending its own volume controllers (CC 7 = 100).
SmfWriter melodyVolumeSong();

// One sustained note (channel 0, program 0) from tick 0 for `seconds` at 120 BPM.
SmfWriter sustainedNoteSong(int key, double seconds);

// A song exactly `seconds` long (its last event at that time), 120 BPM, division 480.
SmfWriter songOfLength(double seconds);

// A SoundFont 2 file with one preset (bank 0, program 0): a looped sine that sounds exactly
// 440 Hz at key 69, so rendered pitch shows the synthesiser's tuning alone.
void writeSineSoundFont(const std::string& path);

// Writes seed files for the MIDI fuzz targets into `folder`: the fixtures above and a few
// damaged ones (truncated, running status at track start, SMPTE and zero division).
void writeMidiSeeds(const std::string& folder);

} // namespace sonavel::testsupport
