#pragma once
// Plays the events of a loaded SmfFile in time: merges its tracks, keeps the tempo map, converts
// between ticks and output samples, and hands out each render block's events at their exact
// sample offsets. A user tempo factor scales every tempo of the song and survives the song's
// own tempo changes. Owned by whoever renders the song; one thread at a time (normally the
// mixing thread). The SmfFile must outlive the sequencer. render() never allocates.

#include "engine/midi/SmfFile.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace sonavel::engine {

class MidiSequencer {
public:
    MidiSequencer(const SmfFile& file, std::uint32_t sampleRate);

    std::uint32_t sampleRate() const { return m_rate; }
    std::uint32_t lengthTicks() const { return m_file.lengthTicks(); }
    const SmfFile& file() const { return m_file; }

    // Timing of the song at its own tempi (factor 1.0).
    double tickToSeconds(std::uint32_t tick) const;
    // The first output frame at or after the tick's time.
    std::int64_t tickToSample(std::uint32_t tick) const;
    // The last tick whose time is at or before `seconds`.
    std::uint32_t secondsToTick(double seconds) const;
    double lengthSeconds() const { return tickToSeconds(lengthTicks()) * m_factor; }
    // The song's tempo (microseconds per quarter note) in force at a tick.
    std::uint32_t tempoAt(std::uint32_t tick) const;

    // Scales the microseconds per quarter note of every tempo: 2.0 plays at half speed. Takes
    // effect from the current position; values outside 0.05 .. 20 are clamped.
    void setTempoFactor(double factor);
    double tempoFactor() const { return m_factor; }
    // The song's own tempo at the current position, before the factor.
    std::uint32_t currentTempo() const { return m_tempo; }
    // Beats per minute as heard: 60000000 / (factor x song tempo).
    double currentBpm() const { return 60000000.0 / (m_factor * m_tempo); }

    // Playback position: frames rendered since the start (as if played from tick 0 at the
    // current factor after a seek) and the current tick.
    std::int64_t positionFrames() const { return m_frame; }
    std::uint32_t positionTick() const;
    // The same with its fraction of a tick.
    double positionTicks() const;
    // Ticks per output frame at the current tempo and factor (0 when the division is 0).
    double ticksPerFrame() const;
    // The output frame (counted like positionFrames()) at which `tick` is due when playback
    // goes on from the current position at the current factor.
    std::int64_t frameOfTick(std::uint32_t tick) const;
    // True when every event has been handed out and the last tick has passed.
    bool atEnd() const { return m_next >= m_order.size() && positionTick() >= lengthTicks(); }

    // Moves to `tick`: the next render starts with the first event at or after it.
    void seek(std::uint32_t tick);

    // Advances by `frames` output frames, calling sink(const SmfEvent&, std::uint32_t offset)
    // for every event due in the block, in order, with offset in [0, frames).
    template <class Sink> void render(std::uint32_t frames, Sink&& sink);

    // Calls sink(event) for the controller, program, pressure, pitch-bend and sysex events
    // before `tick`, in order: what a synthesiser needs to sound right after a seek.
    template <class Sink> void chase(std::uint32_t tick, Sink&& sink) const;

private:
    struct TempoSegment {
        std::uint32_t tick;
        std::uint32_t tempo;      // microseconds per quarter note
        long double microsAtTick; // time of `tick` from the song start, at factor 1.0
    };
    const TempoSegment& segmentAt(std::uint32_t tick) const;
    double microsPerTick(std::uint32_t tempo) const;
    double framesPerTick() const { return microsPerTick(m_tempo) * m_factor * m_rate / 1e6; }
    // The first frame at or after a fractional frame time (a hair of rounding noise allowed).
    static std::int64_t frameAtOrAfter(double time) {
        return static_cast<std::int64_t>(std::ceil(time - 1e-6));
    }

    const SmfFile& m_file;
    std::uint32_t m_rate;
    std::vector<std::uint32_t> m_order; // event indices merged across tracks by tick
    std::vector<TempoSegment> m_tempoMap;

    double m_factor = 1.0;
    std::uint32_t m_tempo = SmfFile::kDefaultTempo;
    std::size_t m_next = 0;   // next entry of m_order
    std::int64_t m_frame = 0; // first frame of the next block
    double m_refTick = 0.0;   // a tick whose frame time is known...
    double m_refTime = 0.0;   // ...and that time, in fractional frames
};

template <class Sink> void MidiSequencer::render(std::uint32_t frames, Sink&& sink) {
    const auto& events = m_file.events();
    const double blockEnd = static_cast<double>(m_frame + frames);
    while (m_next < m_order.size()) {
        const SmfEvent& event = events[m_order[m_next]];
        const double time = m_refTime + (event.tick - m_refTick) * framesPerTick();
        const std::int64_t frame = frameAtOrAfter(time);
        if (static_cast<double>(frame) >= blockEnd)
            break;
        m_refTime = time;
        m_refTick = event.tick;
        ++m_next;
        if (event.isMeta() && event.metaType == meta::kTempo && !m_file.isSmpte()) {
            if (const std::uint32_t tempo = m_file.tempoOf(event))
                m_tempo = tempo;
        }
        const std::int64_t offset = frame > m_frame ? frame - m_frame : 0;
        sink(event, static_cast<std::uint32_t>(offset));
    }
    m_frame += frames;
}

template <class Sink> void MidiSequencer::chase(std::uint32_t tick, Sink&& sink) const {
    const auto& events = m_file.events();
    for (const std::uint32_t index : m_order) {
        const SmfEvent& event = events[index];
        if (event.tick >= tick)
            break;
        if (event.isSysex() || (event.isChannel() && event.command() != 0x80 && event.command() != 0x90))
            sink(event);
    }
}

} // namespace sonavel::engine
