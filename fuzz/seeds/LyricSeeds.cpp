// Seeds of the lyric readers: an ID3v2.3 tag with text, SYLT and USLT frames, a Lyrics3 v2.00
// block before an ID3v1 tag, time-tagged lyric text, and the per-song settings files.

#include "core/effects/SongSettings.h"
#include "seeds/SeedWriter.h"

#include <cstdio>
#include <string>

using namespace sonavel::fuzz;

namespace {

// Writes four bytes, highest first. ID3v2.3 needs both widths: 8 bits for frame sizes and times, 7
// for the tag size, whose bytes keep the top bit clear. 200 becomes 00 00 00 C8 with 8 and 00 00
// 01 48 with 7.
void put32(Bytes& b, std::uint32_t v, int bitsPerByte) {
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<std::uint8_t>((v >> (i * bitsPerByte)) & ((1u << bitsPerByte) - 1)));
}

// `id` must be four characters; the size counts the body alone, not the ten header bytes.
Bytes frame(const char* id, const Bytes& body) {
    Bytes b = bytesOf(id);
    put32(b, static_cast<std::uint32_t>(body.size()), 8);
    b.push_back(0);
    b.push_back(0);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes tag(const Bytes& frames, std::size_t padding, std::uint8_t flags = 0) {
    Bytes b{'I', 'D', '3', 3, 0, flags};
    // The tag size covers frames and padding but leaves out the ten-byte header.
    put32(b, static_cast<std::uint32_t>(frames.size() + padding), 7);
    b.insert(b.end(), frames.begin(), frames.end());
    b.insert(b.end(), padding, 0);
    return b;
}

Bytes sylt(std::uint8_t timeFormat) {
    // Text encoding, language, time format (1 for MPEG frames, 2 for milliseconds), content type
    // for lyrics, then an empty descriptor's terminator.
    Bytes body{0, 'i', 't', 'a', timeFormat, 1, 0};
    std::uint32_t time = 0;
    for (const char* syllable : {"Vo", "la", "re"}) {
        const Bytes text = bytesOf(syllable);
        body.insert(body.end(), text.begin(), text.end());
        body.push_back(0);
        // The time grows before it is written, so the syllables land at 500, 1000 and 1500.
        put32(body, time += 500, 8);
    }
    return frame("SYLT", body);
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// `lyrics` must stay below 100000 bytes, since its length has to fit the five digits of the LYR
// field.
std::string lyrics3(const std::string& lyrics) {
    char size[16];
    const std::string fields = "IND00003110LYR" + std::string(5 - std::to_string(lyrics.size()).size(), '0') +
                               std::to_string(lyrics.size()) + lyrics;
    const std::string body = "LYRICSBEGIN" + fields;
    // The size counts LYRICSBEGIN and the fields, not its own six digits or the end mark: 29 bytes
    // of lyrics give 11 + 11 + 8 + 29 = 000059.
    std::snprintf(size, sizeof size, "%06zu", body.size());
    return body + size + "LYRICS200";
}

} // namespace

SONAVEL_FUZZ_SEEDS(id3v2_reader) {
    const Bytes title = frame("TIT2", Bytes{0, 'V', 'o', 'l', 'a', 'r', 'e'});
    const Bytes utf16 = frame("TPE1", Bytes{1, 0xFF, 0xFE, 'M', 0, 'o', 0});
    const Bytes uslt = frame("USLT", join({Bytes{0, 'i', 't', 'a', 0}, bytesOf("Volare oh oh")}));
    out.add("sylt-ms", tag(join({title, utf16, sylt(2), uslt}), 64));
    out.add("sylt-frames", tag(join({title, sylt(1)}), 0));
    out.add("unsynchronised", tag(join({title, frame("TXXX", Bytes{0, 0xFF, 0x00, 0xE0})}), 8, 0x80));
    // Claims 268435455 bytes, the largest size four 7-bit bytes can hold, with just a frame name
    // behind the header.
    out.add("huge-size", Bytes{'I', 'D', '3', 3, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F, 'T', 'I', 'T', '2'});
}

SONAVEL_FUZZ_SEEDS(mp3_tail_tags) {
    Bytes v1 = bytesOf("TAG");
    v1.resize(128, 0);
    const std::string comment = "432";
    // Offset 97 is where the ID3v1 comment starts, after the mark, three 30-byte texts and the
    // 4-byte year.
    std::copy(comment.begin(), comment.end(), v1.begin() + 97);
    out.add("lyrics3-id3v1", join({bytesOf(lyrics3("[00:01]Vo[00:02]la\r\n[00:03]re")), v1}));
    out.add("lyrics3-alone", bytesOf(lyrics3("plain words\r\nno times")));
    out.add("size-with-letters", bytesOf("LYRICSBEGININD00003110LYR00002ok00x0ZZLYRICS200"));
    out.add("id3v1-only", v1);
}

SONAVEL_FUZZ_SEEDS(timed_lyrics) {
    out.add("lrc", "[00:01.00]Vo\r\n[00:01.50]la\r\n[01:05.50][02:00.00]re\r\n[ti:Volare]\r\nlast");
    // Out-of-range seconds, short digits, a bare carriage return and a tag that never closes.
    out.add("odd", "[99:99.99]\n[0:1]x\r[00:00.00");
}

SONAVEL_FUZZ_SEEDS(song_settings) {
    using namespace sonavel::core;
    out.add("audio", formatAudioSettings(AudioSongSettings{}));
    out.add("midi", formatMidiSettings(MidiSongSettings{}));
    out.add("multitrack", formatMultitrackSettings(MultitrackSongSettings{}));
    out.add("damaged", "12\r\nTrue\r\nabc\r\n\r\n-4,5\r");
}
