/*
 * Scans the file as one flat string of bytes instead of walking its tracks, so a pattern matches
 * at its first occurrence, wherever that is. getKaraoke loads the file, lets readFacts fill the
 * facts record and then passes the same bytes to KaraokeText. The facts come first because the
 * lyric times need MsPerTick. The number helpers return nullopt past the end of the file, which
 * lets readFacts tell a failed reading from a zero.
 */
#include "core/midi/KaraokeReader.h"

#include "core/midi/KaraokeText.h"
#include "core/midi/LyricTables.h"
#include "engine/midi/SmfFile.h"

#include <array>
#include <cmath>
#include <fstream>
#include <optional>

namespace sonavel::core {

namespace {

using Bytes = std::string_view; // one character per byte of the file

std::optional<std::size_t> find(Bytes bytes, std::string_view pattern) {
    const std::size_t p = bytes.find(pattern);
    return p == Bytes::npos ? std::nullopt : std::optional<std::size_t>(p);
}

// Up to `count` characters from `start`, fewer where the file ends.
std::string slice(Bytes bytes, std::size_t start, std::size_t count) {
    return start >= bytes.size() ? std::string() : std::string(bytes.substr(start, count));
}

std::string fixedWidth(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::optional<std::uint8_t> byteAt(Bytes bytes, std::size_t pos) {
    if (pos >= bytes.size())
        return std::nullopt;
    return static_cast<std::uint8_t>(bytes[pos]);
}

std::optional<std::uint32_t> be16At(Bytes bytes, std::size_t pos) {
    const auto hi = byteAt(bytes, pos);
    const auto lo = byteAt(bytes, pos + 1);
    if (!hi || !lo)
        return std::nullopt;
    return (std::uint32_t(*hi) << 8) | *lo;
}

// Three bytes, highest first: 07 A1 20 gives 500000 microseconds per quarter note.
std::optional<std::uint32_t> tempoBytesAt(Bytes bytes, std::size_t pos) {
    const auto b1 = byteAt(bytes, pos);
    const auto b2 = byteAt(bytes, pos + 1);
    const auto b3 = byteAt(bytes, pos + 2);
    if (!b1 || !b2 || !b3)
        return std::nullopt;
    return (std::uint32_t(*b1) << 16) | (std::uint32_t(*b2) << 8) | *b3;
}

const std::string_view kSetTempo("\xFF\x51", 2);

// The first rule that matches decides, even if the end of the file cuts its excerpt short. An
// upper-case (C) anywhere wins over an earlier (c), and with no match the result is empty.
std::string copyrightExcerpt(Bytes bytes) {
    if (const auto p = find(bytes, std::string_view("\xFF\x02", 2)))
        return slice(bytes, *p + 11, 20);
    auto p = find(bytes, "(C)");
    if (!p)
        p = find(bytes, "(c)");
    if (p)
        return slice(bytes, *p + 3, 10);
    if (const auto q = find(bytes, std::string_view("\x12\x40\x01\x00", 4)))
        return slice(bytes, *q + 5, 10);
    return {};
}

// The title rules in order; nullopt when the rule that applies cannot be read.
std::optional<std::string> trackTitle(Bytes bytes) {
    // The byte after the marker is the length, so FF 03 05 is followed by a five-character title.
    // If the file ends before that byte, the later rules are not tried.
    if (const auto p = find(bytes, std::string_view("\xFF\x03", 2))) {
        const auto n = byteAt(bytes, *p + 2);
        if (!n)
            return std::nullopt;
        return slice(bytes, *p + 3, *n);
    }
    // The length 5 is spelled out because the pattern starts with a zero byte, at which a plain
    // literal would end.
    if (const auto p = find(bytes, std::string_view("\x00\x20\x24\x00\x04", 5)))
        return slice(bytes, *p + 5, 15);
    if (const auto p = find(bytes, std::string_view("\xFF\x01", 2))) {
        const auto n = byteAt(bytes, *p + 2);
        if (!n)
            return std::nullopt;
        return slice(bytes, *p + 3, *n);
    }
    return std::string(15, ' ');
}

bool endsWithKar(std::string_view name) {
    if (name.size() < 3)
        return false;
    const std::string_view end = name.substr(name.size() - 3);
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = static_cast<char>(end[i] | 0x20);
        if (c != "kar"[i])
            return false;
    }
    return true;
}

} // namespace

std::string KaraokeReader::italianKeyName(std::uint8_t sf, std::uint8_t mi) {
    struct Key {
        std::uint8_t sf;
        const char* major;
        const char* minor;
    };
    // The sf byte is a signed count: sharps from 0 to 5, and flats as 256 minus their number, so
    // 253 is three flats, Mib or Dom. Counts outside the table, such as 6 or 249, give an empty
    // name.
    static constexpr std::array<Key, 12> kKeys{{{0, "Do", "Lam"},
                                                {1, "Sol", "Mim"},
                                                {2, "Re", "Sim"},
                                                {3, "La", "Fa#m"},
                                                {4, "Mi", "Rebm"},
                                                {5, "Si", "Labm"},
                                                {250, "Fa#", "Mibm"},
                                                {251, "Reb", "Sibm"},
                                                {252, "Lab", "Fam"},
                                                {253, "Mib", "Dom"},
                                                {254, "Sib", "Solm"},
                                                {255, "Fa", "Rem"}}};
    if (mi > 1)
        return {};
    for (const Key& key : kKeys) {
        if (key.sf == sf)
            return mi == 0 ? key.major : key.minor;
    }
    return {};
}

void KaraokeReader::readFacts(std::span<const std::uint8_t> data, std::string_view fileName,
                              KaraokeFacts& facts) {
    const Bytes bytes(reinterpret_cast<const char*>(data.data()), data.size());

    // The format is the 16-bit number at offset 8, after the header chunk's name and length. A
    // value other than 0 or 1 leaves MelodyChannel as it was.
    if (const auto format = be16At(bytes, 8)) {
        facts.MidiFormatType = static_cast<std::int16_t>(*format);
        if (facts.MidiFormatType == 1)
            facts.MelodyChannel = 0;
        else if (facts.MidiFormatType == 0)
            facts.MelodyChannel = 3;
    }

    const auto tempoAt = find(bytes, kSetTempo);
    if (tempoAt) {
        if (const auto tempo = tempoBytesAt(bytes, *tempoAt + 3)) {
            facts.TempoMicros = *tempo;
            const auto division = be16At(bytes, 12);
            // With a division of zero there is no tick length to compute, so the old MsPerTick
            // stays. 500000 microseconds and 480 ticks per quarter note give about 1.042 ms.
            if (division && *division != 0)
                facts.MsPerTick = facts.TempoMicros / (*division * 1000.0);
        }
    }

    facts.Title.clear();
    facts.Artist.clear();
    facts.Yizear.clear();
    facts.GENERE.clear();

    // Unlike the title, this is overwritten even when nothing is found, with 20 spaces.
    facts.SongInfoCopyright = fixedWidth(copyrightExcerpt(bytes), KaraokeFacts::kCopyrightWidth);

    if (!tempoAt) {
        // Without a tempo event the MIDI default of 120 beats per minute is shown. A tempo that is
        // zero or cut off by the end of the file keeps the earlier text.
        facts.SongInfoTempoText = "120";
    } else if (const auto tempo = tempoBytesAt(bytes, *tempoAt + 3); tempo && *tempo != 0) {
        const double bpm = std::nearbyint(60000000.0 / *tempo); // halves to even
        facts.SongInfoTempoText =
            fixedWidth(std::to_string(static_cast<long long>(bpm)), KaraokeFacts::kTempoTextWidth);
    }

    // If the file ends inside the two bytes, spaces fill the gap, and a mode of 0x20 then yields
    // an empty key name below.
    if (const auto p = find(bytes, std::string_view("\xFF\x59\x02", 3)))
        facts.KeySignatureBytes = fixedWidth(slice(bytes, *p + 3, 2), 2);
    else
        facts.KeySignatureBytes = "**";

    if (const auto title = trackTitle(bytes))
        facts.SongInfoTitle = fixedWidth(*title, KaraokeFacts::kTitleWidth);
    if (endsWithKar(fileName)) {
        // For KAR files an @T entry replaces the title found above; without one that title stands.
        if (const auto p = find(bytes, "@T"))
            facts.SongInfoTitle = fixedWidth(slice(bytes, *p + 2, 20), KaraokeFacts::kTitleWidth);
    }

    facts.Title = facts.SongInfoTitle;
    facts.Artist = facts.SongInfoCopyright;
    facts.Yizear = facts.SongInfoTempoText;

    facts.KeyName.clear();
    if (facts.KeySignatureBytes[0] != '*') {
        facts.KeyName = italianKeyName(static_cast<std::uint8_t>(facts.KeySignatureBytes[0]),
                                       static_cast<std::uint8_t>(facts.KeySignatureBytes[1]));
    }
    facts.GENERE = facts.KeyName;
}

bool KaraokeReader::getKaraoke(const std::string& path, KaraokeFacts& facts, LyricTables& tables) {
    // An unreadable or oversized file reads as an empty one: the previous song's bytes must
    // never stand in for it.
    std::vector<std::uint8_t> bytes;
    // Opening at the end lets tellg give the size before anything is read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (in) {
        const std::streamoff size = in.tellg();
        if (size > 0 && static_cast<std::uint64_t>(size) <= engine::SmfFile::kMaxFileBytes) {
            bytes.resize(static_cast<std::size_t>(size));
            in.seekg(0);
            // A short read is dropped whole, so that no half-filled buffer is searched.
            if (!in.read(reinterpret_cast<char*>(bytes.data()), size))
                bytes.clear();
        }
    }
    const std::size_t slash = path.find_last_of('/');
    readFacts(bytes, slash == std::string::npos ? path : std::string_view(path).substr(slash + 1), facts);
    return KaraokeText::prepareWordsForDisplay(bytes, facts.MsPerTick, tables);
}

} // namespace sonavel::core
