#pragma once
// A Standard MIDI File read into memory: header facts, every track's events with absolute
// ticks, and the lyric and text marks. Built once by load()/parse() and then read-only, so
// any thread may read a loaded SmfFile. Reads files from strangers: the work and memory are
// bounded (kMaxFileBytes, kMaxEvents) and a damaged track ends where the damage starts.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sonavel::engine {

// One event of a track. Channel events keep their two data bytes; meta and system-exclusive
// events point at their payload inside the file's bytes.
struct SmfEvent {
    std::uint32_t tick = 0;       // absolute tick from the start of the track
    std::uint16_t track = 0;      // index among the file's MTrk chunks
    std::uint8_t status = 0;      // 0x80..0xEF channel message, 0xF0/0xF7 sysex, 0xFF meta
    std::uint8_t metaType = 0;    // meta events only
    std::uint8_t data1 = 0;       // channel events only
    std::uint8_t data2 = 0;       // channel events with two data bytes only
    std::uint32_t dataOffset = 0; // meta/sysex payload: offset in the file's bytes
    std::uint32_t dataLength = 0; // meta/sysex payload: length in bytes

    bool isChannel() const { return status >= 0x80 && status < 0xF0; }
    bool isMeta() const { return status == 0xFF; }
    bool isSysex() const { return status == 0xF0 || status == 0xF7; }
    std::uint8_t channel() const { return status & 0x0F; }
    std::uint8_t command() const { return status & 0xF0; }
};

// A lyric (meta 5) or text (meta 1) event with its tick: what the lyric display is built from.
struct SmfMark {
    std::uint32_t tick = 0;
    std::uint16_t track = 0;
    std::uint32_t byteOffset = 0; // offset of the event's payload in the file
    std::string text;             // raw 8-bit text as stored
};

namespace meta {
inline constexpr std::uint8_t kText = 0x01;
inline constexpr std::uint8_t kCopyright = 0x02;
inline constexpr std::uint8_t kTrackName = 0x03;
inline constexpr std::uint8_t kLyric = 0x05;
inline constexpr std::uint8_t kEndOfTrack = 0x2F;
inline constexpr std::uint8_t kTempo = 0x51;
inline constexpr std::uint8_t kTimeSignature = 0x58;
inline constexpr std::uint8_t kKeySignature = 0x59;
} // namespace meta

enum class SmfError {
    None,
    FileOpen,      // the file could not be read
    TooLarge,      // larger than kMaxFileBytes
    NotMidi,       // no "MThd" header at the start
    BadHeader,     // header chunk too short or an unknown format type
    ZeroDivision,  // a division of 0 ticks per quarter note or per frame
    NoTracks,      // no MTrk chunk with a readable event
    TooManyEvents, // more than kMaxEvents events
};

// Short English text for an error, for messages and the command-line tool.
std::string_view smfErrorText(SmfError error);

class SmfFile {
public:
    static constexpr std::size_t kMaxFileBytes = 32u << 20;
    static constexpr std::size_t kMaxEvents = 4'000'000;
    static constexpr std::uint32_t kDefaultTempo = 500000; // microseconds per quarter note

    // Reads and parses a file. False (with error()) when it is not a playable SMF.
    bool load(const std::string& path);
    // Parses bytes already in memory (copied).
    bool parse(std::span<const std::uint8_t> bytes);

    SmfError error() const { return m_error; }
    // True when some track was cut short (truncated chunk, bad event): the events before the
    // damage are kept.
    bool damaged() const { return m_damaged; }

    int format() const { return m_format; }
    int trackCount() const { return m_trackCount; }
    std::uint16_t rawDivision() const { return m_division; }
    bool isSmpte() const { return (m_division & 0x8000) != 0; }
    // Ticks per quarter note (metrical division only).
    int ticksPerQuarter() const { return isSmpte() ? 0 : m_division; }
    // SMPTE division: frames per second (24, 25, 29.97 for the 29 drop-frame code, 30) and
    // ticks per frame.
    double smpteFramesPerSecond() const;
    int smpteTicksPerFrame() const { return m_division & 0xFF; }

    // All events, grouped by track, each track in file order (ticks never decrease).
    const std::vector<SmfEvent>& events() const { return m_events; }
    // Last tick of the song (the latest event or end-of-track of any track).
    std::uint32_t lengthTicks() const { return m_lengthTicks; }

    // Payload bytes of a meta or sysex event.
    std::span<const std::uint8_t> payload(const SmfEvent& event) const;
    // Tempo of a tempo meta event in microseconds per quarter note, or 0 when malformed.
    std::uint32_t tempoOf(const SmfEvent& event) const;

    // Lyric or text marks in time order (ties keep track order, then file order).
    std::vector<SmfMark> marks(std::uint8_t metaType) const;

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    void reset();
    bool parseTrack(std::size_t begin, std::size_t end, std::uint16_t track);

    std::vector<std::uint8_t> m_bytes;
    std::vector<SmfEvent> m_events;
    SmfError m_error = SmfError::NotMidi;
    bool m_damaged = false;
    int m_format = 0;
    int m_trackCount = 0;
    std::uint16_t m_division = 0;
    std::uint32_t m_lengthTicks = 0;
};

} // namespace sonavel::engine
