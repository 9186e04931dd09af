/*
 * Builds small songs by chaining events onto SmfWriter tracks, and assembles a sound font byte by
 * byte from nested RIFF chunks. Times are in ticks, with the division given to the writer and a
 * tempo of 500000 µs making a beat half a second. writeMidiSeeds saves several of the songs as
 * they are, then alters the bytes of others so that readers meet broken input.
 */
#include "support/MidiFixtures.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace sonavel::testsupport {

const std::vector<std::string>& lyricSyllables() {
    static const std::vector<std::string> kSyllables{"\\Twin", "kle ", "twin", "kle ", "/lit", "tle ",
                                                     "star|",  "How ", "I ",   "won",  "der"};
    return kSyllables;
}

SmfWriter lyricSong(int format, int sharps, bool minor) {
    SmfWriter writer(format, 96);
    auto& first = writer.addTrack();
    first.name("Little Star")
        .copyright("(C) 2020 Nobody Else")
        .tempo(0, 500000)
        .keySignature(0, sharps, minor);
    auto& melody = format == 0 ? first : writer.addTrack();
    melody.program(0, 3, 73);
    std::uint32_t tick = 96;
    for (const auto& syllable : lyricSyllables()) {
        // Syllable and note share a tick, and the next pair follows one beat later; 90 of 96 ticks
        // leaves a gap between notes. The key rises with the beat: tick 96 gives 61 and the
        // eleventh syllable, at tick 1056, gives 71.
        melody.lyric(tick, syllable).note(tick, 90, 3, 60 + static_cast<int>(tick / 96 % 12));
        tick += 96;
    }
    return writer;
}

const std::vector<std::string>& karaokeTexts() {
    static const std::vector<std::string> kTexts{"@KMIDI KARAOKE FILE",
                                                 "@TLove",
                                                 "\\Hel",
                                                 "lo ",
                                                 "world",
                                                 "/Good",
                                                 "bye|",
                                                 "/Sing",
                                                 " a",
                                                 " song",
                                                 "/of",
                                                 " the",
                                                 " sea",
                                                 "/and",
                                                 " the",
                                                 " sky",
                                                 "/down",
                                                 " by",
                                                 " the",
                                                 " bay",
                                                 "/la",
                                                 "la",
                                                 "la",
                                                 "la"};
    return kTexts;
}

SmfWriter karaokeSong() {
    SmfWriter writer(1, 120);
    writer.addTrack().tempo(0, 500000).timeSignature(0, 4, 2);
    auto& words = writer.addTrack();
    words.text(0, "@KMIDI KARAOKE FILE").text(0, "@TLove");
    std::uint32_t tick = 240;
    // Starts at 2 because the two header texts were written at tick 0 above; those literals must
    // match the first two entries of karaokeTexts. The other 22 come one beat apart, from tick 240
    // to 240 + 21 * 120 = 2760.
    for (std::size_t i = 2; i < karaokeTexts().size(); ++i, tick += 120)
        words.text(tick, karaokeTexts()[i]);
    writer.addTrack().program(0, 0, 0).note(240, 2400, 0, 64);
    return writer;
}

SmfWriter tempoChangeSong() {
    SmfWriter writer(1, 480);
    writer.addTrack().tempo(0, 500000).tempo(kTempoChangeTick, 666667);
    auto& notes = writer.addTrack();
    for (std::uint32_t beat = 0; beat < 32; ++beat) {
        // The tempo changes at tick 7680, which is beat 16, so the first 16 beats last 8 s and the
        // other 16 about 10.67 s. Each note fills half its beat.
        notes.note(beat * 480, 240, 0, 60 + static_cast<int>(beat % 8));
        if (beat % 4 == 0)
            notes.lyric(beat * 480, "la" + std::to_string(beat / 4));
    }
    return writer;
}

SmfWriter melodyVolumeSong() {
    SmfWriter writer(0, 96);
    auto& track = writer.addTrack();
    track.tempo(0, 500000).program(0, 3, 73);
    for (std::uint32_t beat = 0; beat < 16; ++beat) {
        // The controller comes before the note at the same tick, so in a player that obeys it, a
        // volume set from outside on this channel lasts at most until the next beat.
        track.controller(beat * 96, 3, 7, 100).note(beat * 96, 90, 3, 67);
    }
    return writer;
}

SmfWriter sustainedNoteSong(int key, double seconds) {
    SmfWriter writer(0, 480);
    // 120 BPM is two beats a second, so 480 ticks a beat make 960 a second: 2.5 s gives 2400
    // ticks.
    const auto ticks = static_cast<std::uint32_t>(std::lround(seconds * 960.0));
    writer.addTrack().tempo(0, 500000).program(0, 0, 0).note(0, ticks, 0, key, 100);
    return writer;
}

SmfWriter songOfLength(double seconds) {
    SmfWriter writer(1, 480);
    const auto ticks = static_cast<std::uint32_t>(std::lround(seconds * 960.0));
    writer.addTrack().tempo(0, 500000);
    writer.addTrack().note(0, ticks, 0, 60);
    return writer;
}

namespace {

// `bytes` little-endian bytes of `value`; bytes past the fourth are zero.
void le(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    // The test on i also avoids shifting a 32-bit value by 32 or more, which is undefined, so
    // callers can ask for long runs of zeros.
    for (int i = 0; i < bytes; ++i)
        out.push_back(i < 4 ? static_cast<std::uint8_t>(value >> (8 * i)) : 0);
}

void name20(std::vector<std::uint8_t>& out, const std::string& name) {
    for (std::size_t i = 0; i < 20; ++i)
        out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

// The stored size leaves out the pad byte that keeps the next chunk at an even offset: a 5-byte
// body is stored as size 5 and takes 14 bytes in all. id must have four characters.
std::vector<std::uint8_t> chunk(const std::string& id, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out(id.begin(), id.end());
    le(out, static_cast<std::uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2)
        out.push_back(0);
    return out;
}

std::vector<std::uint8_t> list(const std::string& type,
                               const std::vector<std::vector<std::uint8_t>>& chunks) {
    std::vector<std::uint8_t> body(type.begin(), type.end());
    for (const auto& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return chunk("LIST", body);
}

} // namespace

void writeSineSoundFont(const std::string& path) {
    // 440 Hz recorded at 44000 Hz: exactly 100 samples a period; 20 periods, looped over 18.
    constexpr std::uint32_t kPeriod = 100, kPeriods = 20, kRate = 44000;
    std::vector<std::uint8_t> smpl;
    for (std::uint32_t i = 0; i < kPeriod * kPeriods; ++i) {
        const double v = std::sin(2.0 * std::numbers::pi * i / kPeriod);
        // The low two bytes keep the sign in two's complement: -16000 is 0xC180, written as 80 C1.
        le(smpl, static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(v * 16000.0))), 2);
    }
    smpl.resize(smpl.size() + 46 * 2, 0); // the zero samples every sample is followed by

    // Each record list ends with a terminal record, whose index closes the range of the record
    // before it: the 1 in EOP means that preset 0 owns zone 0 alone. pmod and imod hold just that
    // terminal record, ten zero bytes.
    std::vector<std::uint8_t> ifil, phdr, pbag, pmod(10, 0), pgen, inst, ibag, imod(10, 0), igen, shdr;
    le(ifil, 2, 2);
    le(ifil, 1, 2);
    name20(phdr, "Sine");
    le(phdr, 0, 2);  // preset
    le(phdr, 0, 2);  // bank
    le(phdr, 0, 2);  // first zone
    le(phdr, 0, 12); // library, genre, morphology
    name20(phdr, "EOP");
    le(phdr, 0, 4);
    le(phdr, 1, 2);
    le(phdr, 0, 12);
    le(pbag, 0, 4);
    le(pbag, 1, 2);
    le(pbag, 0, 2);
    le(pgen, 41, 2); // instrument 0
    le(pgen, 0, 2);
    le(pgen, 0, 4);
    name20(inst, "Sine");
    le(inst, 0, 2);
    name20(inst, "EOI");
    le(inst, 1, 2);
    le(ibag, 0, 4);
    le(ibag, 2, 2);
    le(ibag, 0, 2);
    le(igen, 54, 2); // sample modes: loop continuously
    le(igen, 1, 2);
    // The format wants the sample generator last in its zone, so the loop mode has to come before
    // it.
    le(igen, 53, 2); // sample 0
    le(igen, 0, 2);
    le(igen, 0, 4);
    name20(shdr, "Sine440");
    le(shdr, 0, 4);
    le(shdr, kPeriod * kPeriods, 4);
    // Loop start 100 and end 1900 both fall on whole periods, so the jump back lands on the same
    // phase and makes no click.
    le(shdr, kPeriod, 4);
    le(shdr, kPeriod * (kPeriods - 1), 4);
    le(shdr, kRate, 4);
    shdr.push_back(69); // original key
    shdr.push_back(0);  // pitch correction
    le(shdr, 0, 2);
    le(shdr, 1, 2); // mono
    name20(shdr, "EOS");
    le(shdr, 0, 26);

    const std::string isng = "EMU8000";
    const auto info = list("INFO", {chunk("ifil", ifil),
                                    chunk("isng", std::vector<std::uint8_t>(isng.begin(), isng.end() + 1)),
                                    chunk("INAM", {'S', 'i', 'n', 'e', 0, 0})});
    const auto sdta = list("sdta", {chunk("smpl", smpl)});
    const auto pdta = list("pdta", {chunk("phdr", phdr), chunk("pbag", pbag), chunk("pmod", pmod),
                                    chunk("pgen", pgen), chunk("inst", inst), chunk("ibag", ibag),
                                    chunk("imod", imod), chunk("igen", igen), chunk("shdr", shdr)});
    std::vector<std::uint8_t> body{'s', 'f', 'b', 'k'};
    for (const auto* part : {&info, &sdta, &pdta})
        body.insert(body.end(), part->begin(), part->end());
    writeBytes(path, chunk("RIFF", body));
}

void writeMidiSeeds(const std::string& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    auto file = [&](const std::string& name) { return (fs::path(folder) / name).string(); };
    lyricSong(0, 3, true).save(file("lyrics-type0.mid"));
    lyricSong(1, -3, false).save(file("lyrics-type1.mid"));
    karaokeSong().save(file("header-lines.kar"));
    tempoChangeSong().save(file("tempo-change.mid"));
    melodyVolumeSong().save(file("melody-volume.mid"));

    SmfWriter running(0, 96);
    running.useRunningStatus(true);
    running.addTrack().tempo(0, 500000).note(0, 48, 0, 60).note(48, 48, 0, 62).note(96, 48, 0, 64);
    running.save(file("running-status.mid"));

    auto truncated = karaokeSong().bytes();
    truncated.resize(truncated.size() * 2 / 3);
    writeBytes(file("truncated.kar"), truncated);

    SmfWriter noStatus(0, 96);
    // Both bytes are below 0x80, so they are data with no status byte before them in the track to
    // say which event they belong to.
    noStatus.addTrack().raw(0, {0x40, 0x7F}).note(10, 10, 0, 60);
    noStatus.save(file("running-status-at-start.mid"));

    auto smpte = lyricSong(1).bytes();
    // Bytes 12 and 13 of a MIDI file hold the division, after the 8-byte chunk header, the format
    // and the track count. A set top bit selects frames instead of beats.
    smpte[12] = 0xE7; // -25 frames per second
    smpte[13] = 40;   // ticks per frame
    writeBytes(file("smpte.mid"), smpte);

    auto zero = lyricSong(1).bytes();
    zero[12] = zero[13] = 0;
    writeBytes(file("zero-division.mid"), zero);
}

} // namespace sonavel::testsupport
