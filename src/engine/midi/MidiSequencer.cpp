/*
 * Merges the tracks' events into one tick order and builds a list of tempo segments, each carrying
 * its start time, so that a time is worked out from the nearest segment instead of from the song
 * start. Conversions between ticks and song time use that list and ignore the tempo factor.
 * Playback instead measures from a reference pair of tick and frame time, which seeking, factor
 * changes and delivered events move, so a new tempo or factor leaves the time already played as it
 * was.
 */
#include "engine/midi/MidiSequencer.h"

#include <algorithm>
#include <numeric>

namespace sonavel::engine {

MidiSequencer::MidiSequencer(const SmfFile& file, std::uint32_t sampleRate)
    : m_file(file), m_rate(sampleRate == 0 ? 44100 : sampleRate) {
    const auto& events = file.events();
    m_order.resize(events.size());
    std::iota(m_order.begin(), m_order.end(), 0u);
    // Events are grouped by track in file order, so a stable sort by tick merges the tracks
    // with ties in track order.
    std::stable_sort(m_order.begin(), m_order.end(),
                     [&events](std::uint32_t a, std::uint32_t b) { return events[a].tick < events[b].tick; });

    // This segment at tick 0 guarantees that a search finds a segment for any tick; a tempo event
    // at tick 0 overwrites its tempo.
    m_tempoMap.push_back({0, SmfFile::kDefaultTempo, 0.0L});
    if (!file.isSmpte()) {
        for (const std::uint32_t index : m_order) {
            const SmfEvent& event = events[index];
            const std::uint32_t tempo = file.tempoOf(event);
            if (tempo == 0)
                continue;
            TempoSegment& last = m_tempoMap.back();
            // Of several tempi on one tick the last in merged order wins, which keeps the segment
            // ticks strictly rising.
            if (event.tick == last.tick) {
                last.tempo = tempo;
                continue;
            }
            // With 480 ticks per quarter and a tempo of 500000 from tick 0, a change at tick 960
            // starts at 1000000 microseconds.
            const long double micros = last.microsAtTick + static_cast<long double>(event.tick - last.tick) *
                                                               microsPerTick(last.tempo);
            m_tempoMap.push_back({event.tick, tempo, micros});
        }
    }
    m_tempo = m_tempoMap.front().tempo;
}

// An SMPTE file ignores the tempo: 25 frames of 40 ticks give 1000 microseconds per tick. A
// division of 0 or less gives 0, which callers must test before dividing.
double MidiSequencer::microsPerTick(std::uint32_t tempo) const {
    if (m_file.isSmpte())
        return 1e6 / (m_file.smpteFramesPerSecond() * m_file.smpteTicksPerFrame());
    const int division = m_file.ticksPerQuarter();
    return division > 0 ? static_cast<double>(tempo) / division : 0.0;
}

const MidiSequencer::TempoSegment& MidiSequencer::segmentAt(std::uint32_t tick) const {
    auto it = std::upper_bound(m_tempoMap.begin(), m_tempoMap.end(), tick,
                               [](std::uint32_t t, const TempoSegment& s) { return t < s.tick; });
    return *(it - 1);
}

std::uint32_t MidiSequencer::tempoAt(std::uint32_t tick) const {
    return segmentAt(tick).tempo;
}

double MidiSequencer::tickToSeconds(std::uint32_t tick) const {
    const TempoSegment& s = segmentAt(tick);
    const long double micros =
        s.microsAtTick + static_cast<long double>(tick - s.tick) * microsPerTick(s.tempo);
    return static_cast<double>(micros / 1e6L);
}

std::int64_t MidiSequencer::tickToSample(std::uint32_t tick) const {
    return frameAtOrAfter(tickToSeconds(tick) * m_rate);
}

std::uint32_t MidiSequencer::secondsToTick(double seconds) const {
    // Written this way, the test also sends NaN to 0.
    if (!(seconds > 0.0))
        return 0;
    const long double micros = static_cast<long double>(seconds) * 1e6L;
    auto it = std::upper_bound(m_tempoMap.begin(), m_tempoMap.end(), micros,
                               [](long double m, const TempoSegment& s) { return m < s.microsAtTick; });
    const TempoSegment& s = *(it - 1);
    const double perTick = microsPerTick(s.tempo);
    if (perTick <= 0.0)
        return s.tick;
    // The added sliver keeps a time that came from tickToSeconds() from truncating to the tick
    // before.
    const long double ticks = s.tick + (micros - s.microsAtTick) / perTick + 1e-9L;
    return ticks >= 4294967295.0L ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ticks);
}

std::uint32_t MidiSequencer::positionTick() const {
    const double perTick = framesPerTick();
    double tick = m_refTick;
    // During render() a sink sees m_frame still at the block start while m_refTime may lie later;
    // the clamp then reports the reference tick.
    if (perTick > 0.0)
        tick += std::max(0.0, static_cast<double>(m_frame) - m_refTime) / perTick;
    return tick >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(tick + 1e-9);
}

double MidiSequencer::positionTicks() const {
    const double perTick = framesPerTick();
    double tick = m_refTick;
    if (perTick > 0.0)
        tick += std::max(0.0, static_cast<double>(m_frame) - m_refTime) / perTick;
    return tick;
}

double MidiSequencer::ticksPerFrame() const {
    const double perTick = framesPerTick();
    return perTick > 0.0 ? 1.0 / perTick : 0.0;
}

std::int64_t MidiSequencer::frameOfTick(std::uint32_t tick) const {
    // Seconds at factor 1.0 between the reference tick and `tick`, through the tempo map.
    const auto whole = static_cast<std::uint32_t>(m_refTick);
    // setTempoFactor() can leave the reference between two ticks, so its fraction is timed
    // separately.
    const double refSeconds =
        tickToSeconds(whole) + (m_refTick - whole) * microsPerTick(tempoAt(whole)) / 1e6;
    const double seconds = tickToSeconds(tick) - refSeconds;
    return frameAtOrAfter(m_refTime + seconds * m_factor * m_rate);
}

void MidiSequencer::setTempoFactor(double factor) {
    if (!(factor > 0.0))
        factor = 1.0;
    factor = std::clamp(factor, 0.05, 20.0);
    // Pin the current position so that the new factor only affects what follows.
    const double perTick = framesPerTick();
    if (perTick > 0.0)
        m_refTick += std::max(0.0, static_cast<double>(m_frame) - m_refTime) / perTick;
    m_refTime = static_cast<double>(m_frame);
    // The new factor goes in last, because framesPerTick() above must still use the old one.
    m_factor = factor;
}

void MidiSequencer::seek(std::uint32_t tick) {
    const auto& events = m_file.events();
    m_next = static_cast<std::size_t>(
        std::lower_bound(m_order.begin(), m_order.end(), tick,
                         [&events](std::uint32_t index, std::uint32_t t) { return events[index].tick < t; }) -
        m_order.begin());
    // render() will not replay the skipped tempo events, so the tempo they left in force comes
    // from the map.
    m_tempo = tempoAt(tick);
    m_frame = static_cast<std::int64_t>(std::llround(tickToSeconds(tick) * m_factor * m_rate));
    m_refTick = tick;
    m_refTime = static_cast<double>(m_frame);
}

} // namespace sonavel::engine
