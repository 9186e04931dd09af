#pragma once
// Multitrack song archives for the archive tests and benchmarks, written with libzip: audio
// members from generated signals (WAV) or silent MPEG frames under an ID3v2.3 tag with a SYLT
// frame (MP3), a time-tagged "LIRICA.LRC" and the information member. Nothing is shared between
// threads.

#include "support/AudioFixtures.h"
#include "support/TagFixtures.h"
#include "support/ZipFixtures.h"

#include <string>
#include <vector>

namespace sonavel::testsupport {

// A 16-bit WAV member holding `signal`.
ZipMember wavMember(const std::string& name, const Signal& signal);
// An MP3 member: `frames` silent MPEG frames under a tag whose SYLT frame holds `syllables`.
ZipMember syltMp3Member(const std::string& name, const std::vector<SyltSyllable>& syllables, int frames);
ZipMember textMember(const std::string& name, const std::string& text);

// The song archive most tests use, "<dir>/<baseName>.KZB": "A.wav" (a 300 Hz sine), "B.wav"
// (1000 Hz), "ZZZZ.MP3" (silent, SYLT "LA" "LA"), "LIRICA.LRC" and "<baseName>.txt" with the
// title, performer, authors, publisher and key given. Tracks last `seconds`. Returns its path.
std::string writeSongArchive(const std::string& dir, const std::string& baseName, double seconds = 2.0);

// The lines of the information member writeSongArchive() stores, and its lyrics file.
inline constexpr const char* kSongArchiveInfo =
    "Titolo\r\nRossi, Mario\r\nEdizioni\r\nDo maggiore\r\n\r\n\r\n\r\n";
inline constexpr const char* kSongArchiveLyrics = "[00:00.50]Ciao\r\n[00:01.00]mondo\r\n";

} // namespace sonavel::testsupport
