#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sonavel::testsupport {

// Writes small Standard MIDI Files for tests and fuzz seeds, event by event, so that every
// fixture reads as what it is. Events are added at absolute ticks in any order; the writer
// sorts each track (ties keep their order) into delta times. Running status when asked for.
class SmfWriter {
public:
    class Track {
    public:
        Track& tempo(std::uint32_t tick, std::uint32_t microsPerQuarter);
        Track& meta(std::uint32_t tick, std::uint8_t type, const std::string& data);
        Track& text(std::uint32_t tick, const std::string& text) { return meta(tick, 0x01, text); }
        Track& lyric(std::uint32_t tick, const std::string& text) { return meta(tick, 0x05, text); }
        Track& name(const std::string& text) { return meta(0, 0x03, text); }
        Track& copyright(const std::string& text) { return meta(0, 0x02, text); }
        Track& keySignature(std::uint32_t tick, int sharps, bool minor);
        Track& timeSignature(std::uint32_t tick, int numerator, int denominatorPower);
        Track& noteOn(std::uint32_t tick, int channel, int key, int velocity = 100);
        Track& noteOff(std::uint32_t tick, int channel, int key);
        // A note from `tick` lasting `ticks`.
        Track& note(std::uint32_t tick, std::uint32_t ticks, int channel, int key, int velocity = 100);
        Track& controller(std::uint32_t tick, int channel, int number, int value);
        Track& program(std::uint32_t tick, int channel, int program);
        // Any bytes after the delta time (for damaged or unusual events).
        Track& raw(std::uint32_t tick, const std::vector<std::uint8_t>& bytes);
        // Leaves out the end-of-track event.
        Track& withoutEnd();

    private:
        friend class SmfWriter;
        struct Event {
            std::uint32_t tick;
            std::vector<std::uint8_t> bytes;
        };
        std::vector<Event> m_events;
        bool m_end = true;
    };

    explicit SmfWriter(int format = 1, int division = 480) : m_format(format), m_division(division) {}

    Track& addTrack();
    void useRunningStatus(bool on) { m_runningStatus = on; }
    std::vector<std::uint8_t> bytes() const;
    void save(const std::string& path) const;

private:
    int m_format;
    int m_division;
    bool m_runningStatus = false;
    std::vector<Track> m_tracks;
};

// The variable-length quantity of the file format.
std::vector<std::uint8_t> smfVarLength(std::uint32_t value);

} // namespace sonavel::testsupport
