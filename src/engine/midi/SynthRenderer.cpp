/*
 * Drives a FluidSynth synthesiser: plays single notes or the events of a MIDI file and renders
 * them as interleaved stereo floats. renderSong() lets the sequencer hand over the due events,
 * renders up to an event's frame, then applies it through sendEvent(). Fine tuning lives in
 * m_fineCents and transposition in m_transpose; applyTuning() builds a channel's tuning, and
 * reactivateTuning() puts it back where a reset could have removed it. When the synthesiser could
 * not be created, m_synth stays null and the calls into FluidSynth are skipped.
 */
#include "engine/midi/SynthRenderer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace sonavel::engine {

namespace {
bool validChannel(int channel) {
    return channel >= 0 && channel < SynthRenderer::kChannels;
}
constexpr int kControlVolume = 7;
constexpr int kControlResetAll = 121;
// One bank serves all channels, with the channel number as the program number, so channels do not
// overwrite each other's tuning.
constexpr int kTuningBank = 0;
} // namespace

SynthRenderer::SynthRenderer(std::uint32_t sampleRate) : m_rate(sampleRate == 0 ? 44100 : sampleRate) {
    m_settings = new_fluid_settings();
    if (!m_settings)
        return;
    // Settings come before new_fluid_synth(), which reads them when it builds the synthesiser.
    fluid_settings_setnum(m_settings, "synth.sample-rate", static_cast<double>(m_rate));
    fluid_settings_setint(m_settings, "synth.cpu-cores", 1);
    m_synth = new_fluid_synth(m_settings);
    for (int channel = 0; channel < kChannels && m_synth; ++channel)
        applyTuning(channel);
}

SynthRenderer::~SynthRenderer() {
    // The synthesiser uses the settings, so it goes first.
    if (m_synth)
        delete_fluid_synth(m_synth);
    if (m_settings)
        delete_fluid_settings(m_settings);
}

int SynthRenderer::loadSoundFont(const std::string& path) {
    std::error_code ec;
    if (!m_synth || path.empty() || !std::filesystem::is_regular_file(path, ec))
        return 0;
    const int id = fluid_synth_sfload(m_synth, path.c_str(), 1);
    if (id == FLUID_FAILED || id <= 0)
        return 0;
    // The old font goes only after the new one has loaded, so a failed load changes nothing.
    if (m_fontId > 0)
        fluid_synth_sfunload(m_synth, m_fontId, 1);
    m_fontId = id;
    // Makes the channels pick their presets again, now from the new font.
    fluid_synth_program_reset(m_synth);
    return id;
}

void SynthRenderer::setMasterGain(float gain) {
    if (m_synth)
        fluid_synth_set_gain(m_synth, std::clamp(gain, 0.0f, 10.0f));
}

void SynthRenderer::setFineTune(int channel, int value) {
    value = std::clamp(value, 0, 16383);
    // 0 gives -100 cents and 16383 gives 8191 / 8192 x 100, about 99.99, so the top stays just
    // short of +100.
    setFineTuneCents(channel, (value - kFineTuneCentre) / 8192.0 * 100.0);
}

void SynthRenderer::setMelodicFineTune(int value) {
    for (int channel = 0; channel < kChannels; ++channel) {
        if (channel != kDrumChannel)
            setFineTune(channel, value);
    }
}

void SynthRenderer::setFineTuneCents(int channel, double cents) {
    if (!validChannel(channel))
        return;
    m_fineCents[static_cast<std::size_t>(channel)] = std::clamp(cents, -100.0, 100.0);
    applyTuning(channel);
}

double SynthRenderer::fineTuneCents(int channel) const {
    return validChannel(channel) ? m_fineCents[static_cast<std::size_t>(channel)] : 0.0;
}

void SynthRenderer::setTranspose(int semitones) {
    // Stored first because reactivateTuning() reads m_transpose.
    m_transpose.store(std::clamp(semitones, -24, 24), std::memory_order_relaxed);
    if (!m_synth)
        return;
    for (int channel = 0; channel < kChannels; ++channel)
        reactivateTuning(channel);
}

// The fine tuning goes through an octave tuning of its own per channel, which keeps
// fractions of a cent (the fine-tune generator holds whole cents only); the transposition is
// whole semitones of coarse tune. Building the tuning allocates, so it happens here, on the
// thread that changes the setting.
void SynthRenderer::applyTuning(int channel) {
    if (!m_synth)
        return;
    std::array<double, 12> octave;
    // The same offset on all twelve notes of the octave shifts the whole channel evenly.
    octave.fill(m_fineCents[static_cast<std::size_t>(channel)]);
    fluid_synth_activate_octave_tuning(m_synth, kTuningBank, channel, "fine tune", octave.data(), 1);
    reactivateTuning(channel);
}

// Puts a channel's existing tuning and transposition back after the song reset the channel;
// safe on the rendering thread (nothing is built).
void SynthRenderer::reactivateTuning(int channel) {
    fluid_synth_activate_tuning(m_synth, channel, kTuningBank, channel, 1);
    // The drum channel gets 0, so percussion keeps its pitch.
    const int coarse = channel == kDrumChannel ? 0 : m_transpose.load(std::memory_order_relaxed);
    fluid_synth_set_gen(m_synth, channel, GEN_COARSETUNE, static_cast<float>(coarse));
}

void SynthRenderer::setChannelVolume(int channel, int volume) {
    if (m_synth && validChannel(channel))
        fluid_synth_cc(m_synth, channel, kControlVolume, std::clamp(volume, 0, 127));
}

int SynthRenderer::channelVolume(int channel) const {
    int value = -1;
    if (m_synth && validChannel(channel))
        fluid_synth_get_cc(m_synth, channel, kControlVolume, &value);
    return value;
}

void SynthRenderer::noteOn(int channel, int key, int velocity) {
    // The masks wrap rather than clamp: key 128 becomes key 0.
    if (m_synth && validChannel(channel))
        fluid_synth_noteon(m_synth, channel, key & 0x7F, velocity & 0x7F);
}

void SynthRenderer::noteOff(int channel, int key) {
    if (m_synth && validChannel(channel))
        fluid_synth_noteoff(m_synth, channel, key & 0x7F);
}

void SynthRenderer::programChange(int channel, int program) {
    if (m_synth && validChannel(channel))
        fluid_synth_program_change(m_synth, channel, program & 0x7F);
}

void SynthRenderer::sendEvent(const SmfFile& file, const SmfEvent& event) {
    if (!m_synth)
        return;
    if (event.isSysex()) {
        // The payload of an F0 message runs up to and including its closing F7.
        auto data = file.payload(event);
        // Events with status F7, which carry continuations or raw bytes, are skipped.
        if (event.status != 0xF0 || data.empty())
            return;
        // FluidSynth takes the message without its F0 and F7 bytes.
        if (data.back() == 0xF7)
            data = data.first(data.size() - 1);
        fluid_synth_sysex(m_synth, reinterpret_cast<const char*>(data.data()), static_cast<int>(data.size()),
                          nullptr, nullptr, nullptr, 0);
        // A GM or GS reset in the song must not undo the chosen tuning.
        for (int channel = 0; channel < kChannels; ++channel)
            reactivateTuning(channel);
        return;
    }
    if (!event.isChannel())
        return;
    const int channel = event.channel();
    switch (event.command()) {
    case 0x80:
        fluid_synth_noteoff(m_synth, channel, event.data1);
        break;
    case 0x90:
        // MIDI defines a note-on with velocity 0 as a note-off.
        if (event.data2 == 0)
            fluid_synth_noteoff(m_synth, channel, event.data1);
        else
            fluid_synth_noteon(m_synth, channel, event.data1, event.data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(m_synth, channel, event.data1, event.data2);
        break;
    case 0xB0:
        fluid_synth_cc(m_synth, channel, event.data1, event.data2);
        // Controller 121 resets the channel's controllers, so tuning and transposition are put
        // back at once.
        if (event.data1 == kControlResetAll)
            reactivateTuning(channel);
        break;
    case 0xC0:
        fluid_synth_program_change(m_synth, channel, event.data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(m_synth, channel, event.data1);
        break;
    case 0xE0:
        // The low seven bits come first: data bytes 0 and 64 give 64 << 7 = 8192, the centre.
        fluid_synth_pitch_bend(m_synth, channel, event.data1 | (event.data2 << 7));
        break;
    default:
        break;
    }
}

void SynthRenderer::resetChannels() {
    if (!m_synth)
        return;
    fluid_synth_system_reset(m_synth);
    for (int channel = 0; channel < kChannels; ++channel)
        reactivateTuning(channel);
}

void SynthRenderer::render(float* stereo, std::uint32_t frames) {
    if (frames == 0)
        return;
    if (!m_synth) {
        // Without a synthesiser the block is silent, not left with old data.
        std::fill(stereo, stereo + 2 * std::size_t(frames), 0.0f);
        return;
    }
    // Both sides write into the same buffer, left from index 0 and right from index 1, each in
    // steps of 2.
    fluid_synth_write_float(m_synth, static_cast<int>(frames), stereo, 0, 2, stereo, 1, 2);
}

void SynthRenderer::renderSong(MidiSequencer& sequencer, float* stereo, std::uint32_t frames,
                               MidiEventObserver* observer) {
    // With 512 frames and events at 100, 100 and 300, this renders frames 0 to 99, applies two
    // events, renders 100 to 299, applies the third and renders 300 to 511. Offsets must not go
    // back or pass `frames`, since frames - done is unsigned.
    std::uint32_t done = 0;
    const SmfFile& file = sequencer.file();
    sequencer.render(frames, [&](const SmfEvent& event, std::uint32_t offset) {
        if (offset > done) {
            render(stereo + 2 * std::size_t(done), offset - done);
            done = offset;
        }
        sendEvent(file, event);
        if (observer)
            observer->onMidiEvent(file, event, offset);
    });
    render(stereo + 2 * std::size_t(done), frames - done);
}

void SynthRenderer::chaseTo(MidiSequencer& sequencer, std::uint32_t tick) {
    const SmfFile& file = sequencer.file();
    // The reset comes before the chase, or it would wipe the controllers and programs the chase
    // has just restored.
    resetChannels();
    sequencer.seek(tick);
    sequencer.chase(tick, [&](const SmfEvent& event) { sendEvent(file, event); });
}

} // namespace sonavel::engine
