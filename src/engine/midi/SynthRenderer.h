#pragma once
// The General MIDI synthesiser of MIDI songs: a FluidSynth instance with one sound font, the
// per-channel fine tuning (432 Hz and friends), transposition, channel volume and master
// gain, rendering float stereo frames and, with a MidiSequencer, a song's events at their
// exact sample offsets. Owned by the MIDI stream that plays through it. Settings may be
// changed from any thread (FluidSynth serialises them); render on one thread at a time.
// Rendering never allocates.

#include "engine/midi/MidiSequencer.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;

namespace sonavel::engine {

// Told about every event a song renders, at its frame offset inside the block. Runs on the
// rendering thread: store values only.
class MidiEventObserver {
public:
    virtual ~MidiEventObserver() = default;
    virtual void onMidiEvent(const SmfFile& file, const SmfEvent& event, std::uint32_t frameOffset) = 0;
};

class SynthRenderer {
public:
    static constexpr int kChannels = 16;
    static constexpr int kDrumChannel = 9;
    static constexpr int kFineTuneCentre = 8192;       // no detuning
    static constexpr int kFineTune432 = 5632;          // -31.25 cents
    static constexpr int kFineTune528Reference = 9472; // +15.625 cents

    explicit SynthRenderer(std::uint32_t sampleRate = 44100);
    ~SynthRenderer();
    SynthRenderer(const SynthRenderer&) = delete;
    SynthRenderer& operator=(const SynthRenderer&) = delete;

    // False when FluidSynth could not be set up; every other call then does nothing.
    bool ok() const { return m_synth != nullptr; }
    std::uint32_t sampleRate() const { return m_rate; }

    // Loads a sound font, replacing the previous one. Returns its id (> 0), or 0 when the
    // file is missing or not a sound font; the previous font then stays.
    int loadSoundFont(const std::string& path);
    bool hasSoundFont() const { return m_fontId > 0; }

    // Output gain of the whole synthesiser (the sound-font volume); 0 .. 10, 1 = unity.
    void setMasterGain(float gain);
    // Fine tuning as the 14-bit registered-parameter value: (value - 8192) / 8192 x 100 cents
    // (5632 = -31.25, 8192 = 0, 9472 = +15.625). Clamped to 0 .. 16383.
    void setFineTune(int channel, int value);
    // The same on every channel but the drum channel.
    void setMelodicFineTune(int value);
    // Any fine tuning in cents (-100 .. +100), for exact targets.
    void setFineTuneCents(int channel, double cents);
    double fineTuneCents(int channel) const;
    // Semitones added to every channel but the drum channel (-24 .. +24).
    void setTranspose(int semitones);
    int transpose() const { return m_transpose.load(std::memory_order_relaxed); }
    // Channel volume controller (0 .. 127), as the song's own volume controllers set it.
    void setChannelVolume(int channel, int volume);
    int channelVolume(int channel) const;

    // Plays one event: channel messages and system-exclusive data; meta events are ignored.
    void sendEvent(const SmfFile& file, const SmfEvent& event);
    void noteOn(int channel, int key, int velocity);
    void noteOff(int channel, int key);
    void programChange(int channel, int program);
    // Silences every voice and resets the channels to their power-on state (tuning kept).
    void resetChannels();

    // Renders `frames` interleaved stereo frames of whatever is sounding.
    void render(float* stereo, std::uint32_t frames);
    // Renders the next `frames` frames of a song, playing each due event at its frame.
    void renderSong(MidiSequencer& sequencer, float* stereo, std::uint32_t frames,
                    MidiEventObserver* observer = nullptr);
    // After seeking the sequencer: silences the old notes and restores the controllers and
    // programs in force at the new position.
    void chaseTo(MidiSequencer& sequencer, std::uint32_t tick);

private:
    void applyTuning(int channel);
    void reactivateTuning(int channel);

    std::uint32_t m_rate;
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    int m_fontId = 0;
    std::array<double, kChannels> m_fineCents{};
    std::atomic<int> m_transpose{0};
};

} // namespace sonavel::engine
