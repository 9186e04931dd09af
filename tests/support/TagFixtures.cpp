/*
 * Assembles tags and audio frames in memory for the reader tests. Id3v2Builder collects frames in
 * m_body and an optional extended header in m_extended; bytes() joins them, adds the padding,
 * applies unsynchronisation and puts the ten-byte header in front. The methods for particular
 * frames build their data, with encodeTagText for the text, and finish in frame(). Call padding()
 * before extendedHeader(), which copies the padding size at that moment. The free functions return
 * separate blocks that can be joined with appendBytes.
 */
#include "support/TagFixtures.h"

#include "core/tags/Id3v1Block.h"

#include <cstdio>

namespace sonavel::testsupport {

namespace {

// The lead byte tells how many continuation bytes follow, each adding six bits: C3 A9 gives 3,
// then 3 << 6 | 0x29 = U+00E9. The input is taken to be valid UTF-8; a sequence cut off by the end
// of the string yields what was read so far.
std::u32string codePoints(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp;
        i += extra + 1;
    }
    return out;
}

void putBigEndian(Bytes& to, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        to.push_back(static_cast<std::uint8_t>(value >> shift));
}

} // namespace

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

void appendBytes(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Encoding 3 passes UTF-8 through unchanged. In encoding 0, characters above U+00FF become '?'.
// Only the UTF-16 forms end in two zero bytes.
Bytes encodeTagText(const std::string& utf8, std::uint8_t encoding, bool terminate) {
    Bytes out;
    if (encoding == 0 || encoding == 3) {
        if (encoding == 3)
            out = bytesOf(utf8);
        else
            for (char32_t cp : codePoints(utf8))
                out.push_back(static_cast<std::uint8_t>(cp <= 0xFF ? cp : '?'));
        if (terminate)
            out.push_back(0);
        return out;
    }
    const bool big = encoding == 2;
    auto unit = [&](char32_t u) {
        out.push_back(static_cast<std::uint8_t>(big ? u >> 8 : u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(big ? u & 0xFF : u >> 8));
    };
    // Written low byte first, the mark comes out as FF FE. Since it is part of each encoded
    // string, a frame with two UTF-16 texts carries it twice.
    if (!big)
        unit(0xFEFF);
    for (char32_t cp : codePoints(utf8)) {
        // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600 after the subtraction,
        // giving D83D and DE00.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    if (terminate)
        unit(0);
    return out;
}

// `id` is written as it stands, so it must have four characters for the frame header to be ten
// bytes. The size counts `data` only and is a plain 32-bit number, unlike the size in the tag
// header.
Id3v2Builder& Id3v2Builder::frame(const std::string& id, const Bytes& data, std::uint8_t formatFlags) {
    appendBytes(m_body, bytesOf(id));
    putBigEndian(m_body, static_cast<std::uint32_t>(data.size()));
    m_body.push_back(0);
    m_body.push_back(formatFlags);
    appendBytes(m_body, data);
    return *this;
}

Id3v2Builder& Id3v2Builder::text(const std::string& id, const std::string& value, std::uint8_t encoding) {
    Bytes data{encoding};
    appendBytes(data, encodeTagText(value, encoding, false));
    return frame(id, data);
}

// The description needs its terminator to part it from the value; the value runs to the end of the
// frame and has none.
Id3v2Builder& Id3v2Builder::comment(const std::string& description, const std::string& value,
                                    std::uint8_t encoding) {
    Bytes data{encoding, 'e', 'n', 'g'};
    appendBytes(data, encodeTagText(description, encoding, true));
    appendBytes(data, encodeTagText(value, encoding, false));
    return frame("COMM", data);
}

// The encoding byte covers the description only; the URL follows as raw bytes.
Id3v2Builder& Id3v2Builder::link(const std::string& description, const std::string& url) {
    Bytes data{0};
    appendBytes(data, encodeTagText(description, 0, true));
    appendBytes(data, bytesOf(url));
    return frame("WXXX", data);
}

Id3v2Builder& Id3v2Builder::unsyncedLyrics(const std::string& description, const std::string& lyrics,
                                           std::uint8_t encoding) {
    Bytes data{encoding, 'i', 't', 'a'};
    appendBytes(data, encodeTagText(description, encoding, true));
    appendBytes(data, encodeTagText(lyrics, encoding, false));
    return frame("USLT", data);
}

// After the descriptor, each syllable is its terminated text followed by a four-byte time, in the
// unit that `timestampFormat` names.
Id3v2Builder& Id3v2Builder::sylt(const std::vector<SyltSyllable>& syllables, std::uint8_t timestampFormat,
                                 std::uint8_t encoding, const std::string& descriptor) {
    Bytes data{encoding, 'e', 'n', 'g', timestampFormat, 1};
    appendBytes(data, encodeTagText(descriptor, encoding, true));
    for (const SyltSyllable& s : syllables) {
        appendBytes(data, encodeTagText(s.text, encoding, true));
        putBigEndian(data, s.time);
    }
    return frame("SYLT", data);
}

Id3v2Builder& Id3v2Builder::picture(const std::string& mime, std::uint8_t type,
                                    const std::string& description, const Bytes& image) {
    Bytes data{0};
    appendBytes(data, encodeTagText(mime, 0, true));
    data.push_back(type);
    appendBytes(data, encodeTagText(description, 0, true));
    appendBytes(data, image);
    return frame("APIC", data);
}

Id3v2Builder& Id3v2Builder::padding(std::size_t bytes) {
    m_padding = bytes;
    return *this;
}

// A second call replaces the first. The stored size leaves out its own four bytes: two flag bytes
// and four of padding size make 6, and the CRC adds 4.
Id3v2Builder& Id3v2Builder::extendedHeader(bool withCrc) {
    m_extended.clear();
    putBigEndian(m_extended, withCrc ? 10 : 6);
    m_extended.push_back(withCrc ? 0x80 : 0);
    m_extended.push_back(0);
    putBigEndian(m_extended, static_cast<std::uint32_t>(m_padding));
    // A fixed value, not computed from the frames.
    if (withCrc)
        putBigEndian(m_extended, 0xDEADBEEF);
    return *this;
}

Id3v2Builder& Id3v2Builder::unsynchronised() {
    m_unsync = true;
    return *this;
}

// Changes only the version byte in the tag header; frames are laid out the same way whatever it
// says.
Id3v2Builder& Id3v2Builder::majorVersion(std::uint8_t version) {
    m_version = version;
    return *this;
}

Bytes Id3v2Builder::bytes() const {
    Bytes body = m_extended;
    appendBytes(body, m_body);
    body.resize(body.size() + m_padding, 0);
    if (m_unsync) {
        // After every 0xFF that a sync pattern or a zero byte follows, a zero byte is put in.
        Bytes stuffed;
        for (std::size_t i = 0; i < body.size(); ++i) {
            stuffed.push_back(body[i]);
            // A final 0xFF is stuffed too, as the byte after the tag could complete a sync
            // pattern. A UTF-16 mark FF FE becomes FF 00 FE.
            if (body[i] == 0xFF && (i + 1 == body.size() || body[i + 1] == 0 || body[i + 1] >= 0xE0))
                stuffed.push_back(0);
        }
        body = stuffed;
    }
    // Taken after stuffing, so it counts the inserted zeros but not the ten header bytes. It is
    // stored with seven bits a byte to keep the top bits clear: 257 becomes 00 00 02 01.
    const auto size = static_cast<std::uint32_t>(body.size());
    Bytes tag{'I',
              'D',
              '3',
              m_version,
              0,
              static_cast<std::uint8_t>((m_unsync ? 0x80 : 0) | (m_extended.empty() ? 0 : 0x40)),
              static_cast<std::uint8_t>((size >> 21) & 0x7F),
              static_cast<std::uint8_t>((size >> 14) & 0x7F),
              static_cast<std::uint8_t>((size >> 7) & 0x7F),
              static_cast<std::uint8_t>(size & 0x7F)};
    appendBytes(tag, body);
    return tag;
}

Bytes mpegFrames(int count, int sampleRate) {
    const std::uint8_t rateBits = sampleRate == 48000 ? 1 : sampleRate == 32000 ? 2 : 0;
    // The division rounds down, as fits frames without padding: 417 bytes at 44100 Hz, 384 at
    // 48000, 576 at 32000.
    const std::size_t frameBytes = static_cast<std::size_t>(144 * 128000 / sampleRate);
    Bytes out;
    for (int i = 0; i < count; ++i) {
        const std::size_t start = out.size();
        out.resize(start + frameBytes, 0);
        out[start] = 0xFF;
        out[start + 1] = 0xFB;                                            // MPEG-1 Layer III, no CRC
        out[start + 2] = static_cast<std::uint8_t>(0x90 | rateBits << 2); // 128 kbit/s, no padding
        out[start + 3] = 0xC0;                                            // mono
    }
    return out;
}

Bytes lyrics3Block(const std::vector<std::pair<std::string, std::string>>& fields) {
    Bytes block = bytesOf("LYRICSBEGIN");
    for (const auto& [id, data] : fields) {
        char size[8];
        std::snprintf(size, sizeof size, "%05zu", data.size());
        appendBytes(block, bytesOf(id + size + data));
    }
    // The total runs from LYRICSBEGIN to the last field, without its own six digits or the end
    // mark. One field "IND" holding "10" is written IND0000210, so the total is 11 + 10 = 21, or
    // "000021".
    char total[8];
    std::snprintf(total, sizeof total, "%06zu", block.size());
    appendBytes(block, bytesOf(std::string(total) + "LYRICS200"));
    return block;
}

// core::Id3v1Block lays out the tag; fields not set here keep that type's defaults.
Bytes id3v1Tag(const std::string& title, const std::string& artist, const std::string& comment) {
    core::Id3v1Block tag;
    tag.title = title;
    tag.artist = artist;
    tag.comment = comment;
    const auto raw = tag.bytes();
    return Bytes(raw.begin(), raw.end());
}

} // namespace sonavel::testsupport
