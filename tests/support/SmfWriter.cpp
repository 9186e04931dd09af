/*
 * Turns events noted at absolute ticks into the bytes of a MIDI file. The event methods of Track
 * encode their message and pass it to raw, which only stores it, so order and delta times are not
 * settled until bytes() runs. bytes() sorts a copy of the events and leaves the writer unchanged,
 * so it can be called again after more events are added. save writes the same bytes to a file.
 */
#include "support/SmfWriter.h"

#include "support/AudioFixtures.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace sonavel::testsupport {

namespace {
// Most significant byte first: 480 in two bytes gives 01 E0. Bits above the asked width are
// dropped.
void appendBe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
} // namespace

// Built from the last byte to the first: the low seven bits go in plain, and higher groups are put
// in front with the top bit set to say that more follows. 480 leaves 0x60, then 3, giving 83 60.
// Zero still gives one byte.
std::vector<std::uint8_t> smfVarLength(std::uint32_t value) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7)
        out.insert(out.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    return out;
}

SmfWriter::Track& SmfWriter::Track::raw(std::uint32_t tick, const std::vector<std::uint8_t>& bytes) {
    m_events.push_back({tick, bytes});
    return *this;
}

SmfWriter::Track& SmfWriter::Track::meta(std::uint32_t tick, std::uint8_t type, const std::string& data) {
    std::vector<std::uint8_t> bytes{0xFF, type};
    const auto length = smfVarLength(static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), length.begin(), length.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return raw(tick, bytes);
}

SmfWriter::Track& SmfWriter::Track::tempo(std::uint32_t tick, std::uint32_t micros) {
    return raw(tick, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(micros >> 16),
                      static_cast<std::uint8_t>(micros >> 8), static_cast<std::uint8_t>(micros)});
}

// A negative `sharps` counts flats and is stored in two's complement: -3 becomes 0xFD.
SmfWriter::Track& SmfWriter::Track::keySignature(std::uint32_t tick, int sharps, bool minor) {
    return raw(tick, {0xFF, 0x59, 0x02, static_cast<std::uint8_t>(sharps), static_cast<std::uint8_t>(minor)});
}

// The denominator is given as a power of two, so 6/8 is numerator 6 and power 3.
SmfWriter::Track& SmfWriter::Track::timeSignature(std::uint32_t tick, int numerator, int denominatorPower) {
    return raw(tick, {0xFF, 0x58, 0x04, static_cast<std::uint8_t>(numerator),
                      static_cast<std::uint8_t>(denominatorPower), 24, 8});
}

// `channel` must be 0 to 15: it is not masked, so a larger value would change the message type.
SmfWriter::Track& SmfWriter::Track::noteOn(std::uint32_t tick, int channel, int key, int velocity) {
    return raw(tick, {static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                      static_cast<std::uint8_t>(velocity)});
}

SmfWriter::Track& SmfWriter::Track::noteOff(std::uint32_t tick, int channel, int key) {
    return raw(tick, {static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 64});
}

// When a key repeats at once, the first note's end is stored before the second note's start, and
// the stable sort in bytes() keeps them so at their common tick.
SmfWriter::Track& SmfWriter::Track::note(std::uint32_t tick, std::uint32_t ticks, int channel, int key,
                                         int velocity) {
    noteOn(tick, channel, key, velocity);
    return noteOff(tick + ticks, channel, key);
}

SmfWriter::Track& SmfWriter::Track::controller(std::uint32_t tick, int channel, int number, int value) {
    return raw(tick, {static_cast<std::uint8_t>(0xB0 | channel), static_cast<std::uint8_t>(number),
                      static_cast<std::uint8_t>(value)});
}

SmfWriter::Track& SmfWriter::Track::program(std::uint32_t tick, int channel, int program) {
    return raw(tick, {static_cast<std::uint8_t>(0xC0 | channel), static_cast<std::uint8_t>(program)});
}

SmfWriter::Track& SmfWriter::Track::withoutEnd() {
    m_end = false;
    return *this;
}

// The reference points into m_tracks, and a later addTrack may move the tracks: finish with one
// before adding the next.
SmfWriter::Track& SmfWriter::addTrack() {
    return m_tracks.emplace_back();
}

std::vector<std::uint8_t> SmfWriter::bytes() const {
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6};
    appendBe(out, static_cast<std::uint32_t>(m_format), 2);
    appendBe(out, static_cast<std::uint32_t>(m_tracks.size()), 2);
    appendBe(out, static_cast<std::uint32_t>(m_division), 2);
    for (const Track& track : m_tracks) {
        std::vector<std::uint8_t> body;
        std::uint32_t last = 0;
        std::uint8_t running = 0;
        auto add = [&](std::uint32_t tick, const std::vector<std::uint8_t>& bytes) {
            // Unsigned subtraction, so events must arrive in ascending ticks; the sort below sees
            // to that.
            const auto delta = smfVarLength(tick - last);
            body.insert(body.end(), delta.begin(), delta.end());
            last = tick;
            auto from = bytes.begin();
            // Only channel messages (0x80 to 0xEF) can drop their status. After one note-on, a
            // second on the same channel is written as key and velocity alone. `running` starts at
            // 0 for each track, so a track's first channel message keeps its status.
            if (!bytes.empty() && bytes[0] >= 0x80 && bytes[0] < 0xF0) {
                if (m_runningStatus && bytes[0] == running)
                    ++from;
                running = bytes[0];
            }
            body.insert(body.end(), from, bytes.end());
        };
        auto events = track.m_events;
        std::stable_sort(events.begin(), events.end(),
                         [](const Track::Event& a, const Track::Event& b) { return a.tick < b.tick; });
        for (const auto& event : events)
            add(event.tick, event.bytes);
        // Placed at the last event's tick, so its delta is 0; a track without events becomes 00 FF
        // 2F 00.
        if (track.m_end)
            add(last, {0xFF, 0x2F, 0x00});
        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        appendBe(out, static_cast<std::uint32_t>(body.size()), 4);
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

void SmfWriter::save(const std::string& path) const {
    writeBytes(path, bytes());
}

} // namespace sonavel::testsupport
