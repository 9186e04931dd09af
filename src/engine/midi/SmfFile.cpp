/*
 * Turns the bytes of a Standard MIDI File into one flat list of events with absolute ticks. load()
 * checks the size, reads the file and hands it to parse(), which validates the header, walks the
 * chunks and calls parseTrack() for the MTrk chunks. Meta and system-exclusive events hold offsets
 * into m_bytes, so payload(), tempoOf() and marks() need the object that produced the events,
 * until its next load() or parse(). Both of those start by clearing the old contents, and a
 * failure leaves its cause in m_error.
 */
#include "engine/midi/SmfFile.h"

#include <algorithm>
#include <fstream>

namespace sonavel::engine {

namespace {

std::uint32_t be16(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 8) | p[1];
}
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// A variable-length quantity of at most four bytes ending before `end`; false when it runs
// past the end or is longer than four bytes (both mean a damaged track).
bool readVlq(const std::vector<std::uint8_t>& bytes, std::size_t& pos, std::size_t end,
             std::uint32_t& value) {
    // Each byte gives seven bits, high group first, and a clear top bit ends the number: 0x81 0x48
    // gives (1 << 7) | 0x48 = 200. pos moves past the bytes read even on failure.
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= end)
            return false;
        const std::uint8_t b = bytes[pos++];
        value = (value << 7) | (b & 0x7F);
        if ((b & 0x80) == 0)
            return true;
    }
    return false;
}

// Program change and channel pressure carry one data byte, the other channel messages two; the
// answer holds for statuses 0x80 to 0xEF only.
int dataBytesOf(std::uint8_t status) {
    const std::uint8_t command = status & 0xF0;
    return (command == 0xC0 || command == 0xD0) ? 1 : 2;
}

} // namespace

std::string_view smfErrorText(SmfError error) {
    switch (error) {
    case SmfError::None:
        return "no error";
    case SmfError::FileOpen:
        return "the file could not be read";
    case SmfError::TooLarge:
        return "the file is too large for a MIDI file";
    case SmfError::NotMidi:
        return "not a Standard MIDI File";
    case SmfError::BadHeader:
        return "damaged MIDI header";
    case SmfError::ZeroDivision:
        return "the MIDI file has a time division of 0";
    case SmfError::NoTracks:
        return "the MIDI file has no readable track";
    case SmfError::TooManyEvents:
        return "the MIDI file has too many events";
    }
    return "unknown error";
}

void SmfFile::reset() {
    m_bytes.clear();
    m_events.clear();
    // Stays set until parse() has accepted the file or found another cause.
    m_error = SmfError::NotMidi;
    m_damaged = false;
    m_format = 0;
    m_trackCount = 0;
    m_division = 0;
    m_lengthTicks = 0;
}

bool SmfFile::load(const std::string& path) {
    reset();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        m_error = SmfError::FileOpen;
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0) {
        m_error = SmfError::FileOpen;
        return false;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (static_cast<std::uint64_t>(size) > kMaxFileBytes) {
        m_error = SmfError::TooLarge;
        return false;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    // An empty file skips the read and goes on to parse(), which answers NotMidi.
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
        m_error = SmfError::FileOpen;
        return false;
    }
    return parse(bytes);
}

bool SmfFile::parse(std::span<const std::uint8_t> bytes) {
    reset();
    if (bytes.size() > kMaxFileBytes) {
        m_error = SmfError::TooLarge;
        return false;
    }
    m_bytes.assign(bytes.begin(), bytes.end());
    const std::size_t size = m_bytes.size();
    const std::uint8_t* b = m_bytes.data();
    if (size < 8 || !std::equal(b, b + 4, "MThd")) {
        m_error = SmfError::NotMidi;
        return false;
    }
    const std::uint64_t headerLength = be32(b + 4);
    // The 64-bit length keeps 8 + headerLength from wrapping. A header longer than 6 bytes is
    // accepted and its extra bytes are passed over, since the chunk walk starts at 8 +
    // headerLength.
    if (headerLength < 6 || 8 + headerLength > size) {
        m_error = SmfError::BadHeader;
        return false;
    }
    // The header's own track count, in bytes 10 and 11, is not read; m_trackCount counts the MTrk
    // chunks found.
    m_format = static_cast<int>(be16(b + 8));
    m_division = static_cast<std::uint16_t>(be16(b + 12));
    if (m_format > 2) {
        m_error = SmfError::BadHeader;
        return false;
    }
    if (m_division == 0 || (isSmpte() && (smpteTicksPerFrame() == 0 || smpteFramesPerSecond() <= 0.0))) {
        m_error = SmfError::ZeroDivision;
        return false;
    }

    // Chunks follow one another; unknown ones are skipped, one running past the end is cut
    // to the end of the file.
    std::uint64_t pos = 8 + headerLength;
    while (pos + 8 <= size) {
        const std::uint64_t body = pos + 8;
        std::uint64_t end = body + be32(b + pos + 4);
        if (end > size) {
            end = size;
            m_damaged = true;
        }
        if (std::equal(b + pos, b + pos + 4, "MTrk")) {
            // A track index has to fit the 16 bits of SmfEvent::track.
            if (m_trackCount == 0xFFFF)
                break;
            if (!parseTrack(static_cast<std::size_t>(body), static_cast<std::size_t>(end),
                            static_cast<std::uint16_t>(m_trackCount))) {
                m_events.clear();
                m_error = SmfError::TooManyEvents;
                return false;
            }
            ++m_trackCount;
        }
        pos = end;
    }
    // One to seven bytes left over cannot hold a chunk header.
    if (pos < size && pos + 8 > size)
        m_damaged = true;
    if (m_trackCount == 0 || m_events.empty()) {
        m_error = SmfError::NoTracks;
        return false;
    }
    m_error = SmfError::None;
    return true;
}

// Reads one track's events; false only when the event limit is reached. Damage (an event
// cut off, a data byte with no running status, a status byte not allowed in files) ends the
// track there and marks the file damaged.
bool SmfFile::parseTrack(std::size_t begin, std::size_t end, std::uint16_t track) {
    std::size_t pos = begin;
    std::uint64_t tick = 0;
    std::uint8_t running = 0;
    auto damage = [this] { m_damaged = true; };
    while (pos < end) {
        std::uint32_t delta = 0;
        // A delta time with no event after it is damage too.
        if (!readVlq(m_bytes, pos, end, delta) || pos >= end) {
            damage();
            break;
        }
        tick += delta;
        // The 64-bit sum shows an overflow before the tick is narrowed to 32 bits.
        if (tick > 0xFFFFFFFFu) {
            damage();
            break;
        }
        // m_events is shared by the tracks, so the limit covers the whole file.
        if (m_events.size() >= kMaxEvents)
            return false;
        SmfEvent event;
        event.tick = static_cast<std::uint32_t>(tick);
        event.track = track;
        std::uint8_t status = m_bytes[pos];
        if (status >= 0x80) {
            ++pos;
        } else if (running != 0) {
            // The byte at pos is already the first data byte, so pos stays where it is.
            status = running;
        } else {
            damage();
            break;
        }
        event.status = status;
        if (status == 0xFF || status == 0xF0 || status == 0xF7) {
            if (status == 0xFF) {
                if (pos >= end) {
                    damage();
                    break;
                }
                event.metaType = m_bytes[pos++];
            }
            std::uint32_t length = 0;
            // pos never exceeds end here, so end - pos cannot wrap. An event whose payload reaches
            // past the chunk is dropped whole.
            if (!readVlq(m_bytes, pos, end, length) || length > end - pos) {
                damage();
                break;
            }
            event.dataOffset = static_cast<std::uint32_t>(pos);
            event.dataLength = length;
            pos += length;
            m_events.push_back(event);
            m_lengthTicks = std::max(m_lengthTicks, event.tick);
            // Bytes after the end-of-track event are ignored; parse() goes on at the end of the
            // chunk.
            if (status == 0xFF && event.metaType == meta::kEndOfTrack)
                break;
            continue;
        }
        if (status >= 0xF0) { // system common and real-time messages do not belong in files
            damage();
            break;
        }
        running = status;
        const int count = dataBytesOf(status);
        if (end - pos < static_cast<std::size_t>(count)) {
            damage();
            break;
        }
        event.data1 = m_bytes[pos];
        event.data2 = count == 2 ? m_bytes[pos + 1] : 0;
        if (event.data1 >= 0x80 || event.data2 >= 0x80) {
            damage();
            break;
        }
        pos += static_cast<std::size_t>(count);
        m_events.push_back(event);
        m_lengthTicks = std::max(m_lengthTicks, event.tick);
    }
    return true;
}

double SmfFile::smpteFramesPerSecond() const {
    if (!isSmpte())
        return 0.0;
    // The high byte is the negated frame rate as a signed byte: 0xE7 is -25 and gives 25, 0xE3 is
    // -29 and gives 29.97.
    const int code = -static_cast<int>(static_cast<std::int8_t>(m_division >> 8));
    return code == 29 ? 29.97 : static_cast<double>(code);
}

std::span<const std::uint8_t> SmfFile::payload(const SmfEvent& event) const {
    // Catches channel events, whose length is 0, and ranges outside the file. The span returned
    // below points into m_bytes and copies nothing.
    if (event.dataLength == 0 || std::size_t(event.dataOffset) + event.dataLength > m_bytes.size())
        return {};
    return {m_bytes.data() + event.dataOffset, event.dataLength};
}

std::uint32_t SmfFile::tempoOf(const SmfEvent& event) const {
    const auto data = payload(event);
    if (!event.isMeta() || event.metaType != meta::kTempo || data.size() < 3)
        return 0;
    // Three bytes, high first: 07 A1 20 gives 500000, which is 120 quarter notes per minute.
    return (std::uint32_t(data[0]) << 16) | (std::uint32_t(data[1]) << 8) | data[2];
}

std::vector<SmfMark> SmfFile::marks(std::uint8_t metaType) const {
    std::vector<SmfMark> result;
    for (const SmfEvent& event : m_events) {
        if (!event.isMeta() || event.metaType != metaType)
            continue;
        const auto data = payload(event);
        result.push_back({event.tick, event.track, event.dataOffset, std::string(data.begin(), data.end())});
    }
    // Events lie track after track, so ticks start again with each track and the marks have to be
    // merged by time.
    std::stable_sort(result.begin(), result.end(),
                     [](const SmfMark& a, const SmfMark& b) { return a.tick < b.tick; });
    return result;
}

} // namespace sonavel::engine
