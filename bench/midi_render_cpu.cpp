// Render CPU of a dense General MIDI song through FluidSynth: 16 channels (drums on 9),
// three-note chords in eighth notes on every melodic channel, reverb and chorus sends, a lyric
// every beat; the 432 Hz fine tune on the fifteen melodic channels. Renders as fast as it can
// in 512-frame blocks at 44.1 kHz and reports CPU seconds per second of audio (the share of one
// core the mixing thread would spend), and how far each lyric event's frame lies from its
// tick's time.
//
// usage: midi_render_cpu [seconds=60] [sound font=/usr/share/sounds/sf2/FluidR3_GM.sf2]

#include "CpuTime.h"
#include "engine/midi/MidiSequencer.h"
#include "engine/midi/SmfFile.h"
#include "engine/midi/SynthRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace sonavel::engine;

namespace {

// Builds a dense MIDI song in memory, parses it and renders it block by block while timing only
// the rendering loop. Events are gathered with absolute ticks, and appendTrack turns them into the
// deltas a track stores. During the render an observer compares the frame of each lyric with the
// time of its tick; it reads the block start through a reference to the loop's own counter, so
// that counter must hold the current block's first frame while renderSong runs.
struct TimedEvent {
    std::uint32_t tick;
    std::vector<std::uint8_t> bytes;
};

// Seven bits per byte, highest group first, with the top bit set on all but the last byte: 480
// becomes 0x83 0x60, and 0 is a single zero byte.
void appendVarLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(value & 0x7F)};
    while (value >>= 7)
        bytes.insert(bytes.begin(), static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void appendTrack(std::vector<std::uint8_t>& file, std::vector<TimedEvent> events) {
    // The deltas are unsigned, so ticks must not go backwards. The stable sort keeps events of one
    // tick in the order they were added, which leaves the program and controller changes ahead of
    // the first notes.
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.tick < b.tick; });
    // Built apart from the file because the chunk's length, four bytes with the highest first,
    // goes before its data.
    std::vector<std::uint8_t> body;
    std::uint32_t last = 0;
    for (const auto& e : events) {
        appendVarLength(body, e.tick - last);
        last = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    body.insert(body.end(), {0, 0xFF, 0x2F, 0});
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    for (int i = 3; i >= 0; --i)
        file.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
    file.insert(file.end(), body.begin(), body.end());
}

std::vector<std::uint8_t> denseSong(double seconds) {
    // Format 1 with 17 tracks: the conductor and one for each channel. The count must match the
    // number of appendTrack calls below.
    std::vector<std::uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 17, 0x01, 0xE0}; // 480 ticks
    // The tempo event below sets 500000 microseconds per beat, so a second holds two beats or four
    // eighths: 60 s gives 240 eighths and 120 lyrics.
    const auto eighths = static_cast<std::uint32_t>(seconds * 4.0);
    std::vector<TimedEvent> conductor{{0, {0xFF, 0x51, 3, 0x07, 0xA1, 0x20}}};
    for (std::uint32_t beat = 0; beat < eighths / 2; ++beat)
        conductor.push_back({beat * 480, {0xFF, 0x05, 2, 'l', 'a'}});
    appendTrack(file, conductor);
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        // Channel n takes program 8n, the first of each General MIDI family of eight; controllers
        // 91 and 93 are the reverb and chorus sends.
        std::vector<TimedEvent> events{{0, {std::uint8_t(0xC0 | ch), std::uint8_t(ch * 8)}},
                                       {0, {std::uint8_t(0xB0 | ch), 91, 60}},
                                       {0, {std::uint8_t(0xB0 | ch), 93, 30}}};
        for (std::uint32_t i = 0; i < eighths; ++i) {
            std::vector<int> keys;
            if (ch == 9)
                keys = {i % 2 ? 38 : 36, 42};
            else {
                // Roots run from 36 to 85, so the highest key is 92, within MIDI's 0 to 127.
                const int root = 36 + ch * 3 + static_cast<int>(i % 5);
                keys = {root, root + 4, root + 7};
            }
            for (const int key : keys) {
                events.push_back({i * 240, {std::uint8_t(0x90 | ch), std::uint8_t(key), 80}});
                // Released 10 ticks before the next eighth, so a key that repeats, such as 42 on
                // the drums, is off before it is struck again.
                events.push_back({i * 240 + 230, {std::uint8_t(0x80 | ch), std::uint8_t(key), 64}});
            }
        }
        appendTrack(file, events);
    }
    return file;
}

// Records how far each lyric's frame lies from its tick's exact time.
class LyricTiming : public MidiEventObserver {
public:
    LyricTiming(const MidiSequencer& sequencer, const std::int64_t& blockStart)
        : m_sequencer(sequencer), m_blockStart(blockStart) {}
    void onMidiEvent(const SmfFile&, const SmfEvent& event, std::uint32_t offset) override {
        if (!event.isMeta() || event.metaType != meta::kLyric)
            return;
        // At 120 BPM tick 480 is 0.5 s, or frame 22050; offset 34 in the block starting at 22016
        // matches it exactly.
        const double exact = m_sequencer.tickToSeconds(event.tick) * m_sequencer.sampleRate();
        worstFrames = std::max(worstFrames, std::fabs(static_cast<double>(m_blockStart + offset) - exact));
        ++count;
    }
    double worstFrames = 0.0;
    int count = 0;

private:
    const MidiSequencer& m_sequencer;
    // A reference, not a copy: main advances the value after each block, and it must outlive this
    // observer.
    const std::int64_t& m_blockStart;
};

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const std::string font = argc > 2 ? argv[2] : "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    SmfFile file;
    if (!file.parse(denseSong(seconds))) {
        std::fprintf(stderr, "song: %s\n", std::string(smfErrorText(file.error())).c_str());
        return 1;
    }
    SynthRenderer synth(44100);
    if (synth.loadSoundFont(font) == 0) {
        std::fprintf(stderr, "cannot load the sound font %s\n", font.c_str());
        return 1;
    }
    synth.setMelodicFineTune(SynthRenderer::kFineTune432);
    synth.setMasterGain(0.5f);
    MidiSequencer sequencer(file, 44100);
    constexpr std::uint32_t kBlock = 512;
    std::vector<float> out(2 * kBlock);
    std::int64_t blockStart = 0;
    LyricTiming timing(sequencer, blockStart);
    const auto frames = static_cast<std::int64_t>(seconds * 44100);
    double peak = 0.0;
    // Parsing and loading the font are already done and stay out of the figure; the peak scan in
    // the loop is counted.
    const double start = cpuSeconds();
    // Whole blocks only, so the render may run past the end: 60 s is 2646000 frames, rendered as
    // 5168 blocks or 2646016 frames.
    for (; blockStart < frames; blockStart += kBlock) {
        synth.renderSong(sequencer, out.data(), kBlock, &timing);
        for (const float v : out)
            peak = std::max(peak, static_cast<double>(std::fabs(v)));
    }
    const double cpu = cpuSeconds() - start;
    std::printf("dense GM song: %.0f s, %zu events, font %s\n", seconds, file.events().size(), font.c_str());
    // CPU time over song length, not elapsed time: 1.2 s for 60 s of audio prints 2.0 %.
    std::printf("render CPU: %.3f s for %.0f s of audio = %.1f %% of one core (peak sample %.2f)\n", cpu,
                seconds, 100.0 * cpu / seconds, peak);
    std::printf("lyric events: %d, worst distance from their exact time: %.3f ms\n", timing.count,
                1000.0 * timing.worstFrames / 44100.0);
    return 0;
}
