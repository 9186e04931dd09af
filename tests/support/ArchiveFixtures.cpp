/*
 * Builds archive members in memory, each a name with its bytes, and packs a fixed set of them into
 * one song archive. Audio comes from generated sines or silent MPEG frames, so no recorded
 * material is needed.
 */
#include "support/ArchiveFixtures.h"

#include "support/TempDir.h"

#include <fstream>
#include <iterator>

namespace sonavel::testsupport {

ZipMember wavMember(const std::string& name, const Signal& signal) {
    // writeWav() writes to a path, so the sound takes a detour through a temporary file and is
    // read back as bytes.
    const TempDir dir;
    const std::string path = dir.file("member.wav");
    writeWav(path, signal);
    std::ifstream in(path, std::ios::binary);
    return {name, {std::istreambuf_iterator<char>(in), {}}};
}

ZipMember syltMp3Member(const std::string& name, const std::vector<SyltSyllable>& syllables, int frames) {
    Bytes bytes = Id3v2Builder().sylt(syllables).bytes();
    appendBytes(bytes, mpegFrames(frames));
    return {name, bytes};
}

ZipMember textMember(const std::string& name, const std::string& text) {
    return {name, bytesOf(text)};
}

std::string writeSongArchive(const std::string& dir, const std::string& baseName, double seconds) {
    const std::string path = dir + "/" + baseName + ".KZB";
    // An MPEG frame holds 1152 samples, about 26.1 ms. The count is cut to whole frames, so a 2 s
    // archive gets 76 frames and its MP3 is slightly shorter than its WAV members.
    constexpr double kMpegFrameSeconds = 1152.0 / 44100.0;
    const bool written = writeZip(path, {wavMember("A.wav", sine(300.0, seconds, 44100, 2, 0.3f)),
                                         wavMember("B.wav", sine(1000.0, seconds, 44100, 2, 0.3f)),
                                         syltMp3Member("ZZZZ.MP3", {{"LA", 500}, {"LA", 1000}},
                                                       static_cast<int>(seconds / kMpegFrameSeconds)),
                                         textMember("LIRICA.LRC", kSongArchiveLyrics),
                                         textMember(baseName + ".txt", kSongArchiveInfo)});
    // An empty string tells the caller that writing failed.
    return written ? path : std::string();
}

} // namespace sonavel::testsupport
