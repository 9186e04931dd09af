// Seeds of the MIDI readers: small Standard MIDI Files built byte by byte, with lyrics, text
// lines of a karaoke file, a tempo change and a few broken headers.

#include "seeds/SeedWriter.h"

#include <initializer_list>
#include <string>

using namespace sonavel::fuzz;

namespace {

// Big-endian, as Standard MIDI Files store numbers; the casts keep only the low 16 bits of `v`.
void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put32(Bytes& b, std::uint32_t v) {
    put16(b, v >> 16);
    put16(b, v & 0xFFFF);
}
// Seven bits go in each byte, highest group first, with the top bit set on all but the last: 960
// splits into 0x40 and 0x07 and goes out as 0x87 0x40.
void putVarLen(Bytes& b, std::uint32_t v) {
    std::uint8_t groups[5];
    int n = 0;
    // The test comes after the first pass so that zero still yields one byte; 32 bits need at most
    // five groups.
    do {
        groups[n++] = static_cast<std::uint8_t>(v & 0x7F);
        v >>= 7;
    } while (v);
    while (n-- > 0)
        b.push_back(static_cast<std::uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

// One track's events: delta time then bytes.
class Track {
public:
    Track& event(std::uint32_t delta, std::initializer_list<std::uint8_t> bytes) {
        putVarLen(m_body, delta);
        m_body.insert(m_body.end(), bytes);
        return *this;
    }
    Track& meta(std::uint32_t delta, std::uint8_t type, const std::string& text) {
        putVarLen(m_body, delta);
        m_body.push_back(0xFF);
        m_body.push_back(type);
        putVarLen(m_body, static_cast<std::uint32_t>(text.size()));
        m_body.insert(m_body.end(), text.begin(), text.end());
        return *this;
    }
    Bytes chunk() const {
        Bytes b = bytesOf("MTrk");
        Bytes body = m_body;
        // The end-of-track event goes into a copy, so `m_body` stays open for more events, and it
        // goes in before the size is written because the chunk length counts its four bytes.
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        put32(b, static_cast<std::uint32_t>(body.size()));
        b.insert(b.end(), body.begin(), body.end());
        return b;
    }

private:
    Bytes m_body;
};

Bytes smf(unsigned format, unsigned division, std::initializer_list<Track> tracks) {
    Bytes b = bytesOf("MThd");
    put32(b, 6);
    put16(b, format);
    put16(b, static_cast<unsigned>(tracks.size()));
    put16(b, division);
    for (const Track& t : tracks) {
        const Bytes c = t.chunk();
        b.insert(b.end(), c.begin(), c.end());
    }
    return b;
}

// A tempo event holds microseconds per quarter note: 0x07A120 is 500000, hence 120 BPM. The second
// tempo comes 960 ticks later, two quarter notes at division 480 but ten at 96.
Track tempoTrack() {
    Track t;
    t.event(0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) // 120 BPM
        .event(0, {0xFF, 0x59, 0x02, 0x00, 0x00})    // C major
        .meta(0, 0x03, "Song title")
        .event(960, {0xFF, 0x51, 0x03, 0x0A, 0x2C, 0x2B}); // 90 BPM
    return t;
}

Track karaokeTrack() {
    Track t;
    t.meta(0, 0x01, "@KMIDI KARAOKE FILE").meta(0, 0x01, "@TVolare").meta(0, 0x01, "@TModugno");
    t.meta(0, 0x01, "%comment")
        .meta(120, 0x01, "\\Vo")
        .meta(120, 0x01, "la")
        .meta(120, 0x01, "re/oh")
        .meta(120, 0x01, " oh");
    return t;
}

Track melodyTrack() {
    Track t;
    t.event(0, {0xC3, 0x49}).event(0, {0xB3, 0x07, 0x64}).event(0, {0x93, 0x45, 0x64});
    t.meta(0, 0x05, "Vo").meta(240, 0x05, "la").event(240, {0x45, 0x00}); // running status
    t.event(0, {0x99, 0x24, 0x70}).event(120, {0x89, 0x24, 0x00});
    return t;
}

} // namespace

static void midiSeeds(SeedSink& out) {
    out.add("type0-lyrics", smf(0, 480, {melodyTrack()}));
    out.add("type1-kar", smf(1, 480, {tempoTrack(), karaokeTrack(), melodyTrack()}));
    Bytes cut = smf(1, 96, {tempoTrack(), melodyTrack()});
    // Drops the end-of-track event, the last note-off and the final byte of the note-on before it,
    // while the track's length field still claims them all.
    cut.resize(cut.size() - 9);
    out.add("truncated-track", cut);
    // A set top bit means SMPTE time: 0xE7 is -25, for 25 frames a second, and 0x28 gives 40 ticks
    // a frame.
    out.add("smpte-division", smf(1, 0xE728, {melodyTrack()}));
    out.add("zero-division", smf(0, 0, {melodyTrack()}));
    out.add("mp3-named-mid", bytesOf("ID3\x03\x00\x00\x00\x00\x00\x10"));
}

SONAVEL_FUZZ_SEEDS(smf) {
    midiSeeds(out);
}
SONAVEL_FUZZ_SEEDS(karaoke_facts) {
    midiSeeds(out);
    // Only the first four letters match a MIDI header; plain text stands where the length and
    // tracks would be.
    out.add("patterns", "MThd FINDCOSTR TEMPO 120 key tonalita' Do maggiore");
}
SONAVEL_FUZZ_SEEDS(midi_marks) {
    midiSeeds(out);
}
