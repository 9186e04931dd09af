#pragma once
// A sound font loaded with midiFontInit: its path, its volume, and a synthesiser that holds it
// loaded for as long as the handle lives, so the file was checked once and FluidSynth's sample
// cache keeps its samples in memory for every MIDI stream that loads it after. Shared by the
// engine's font table and the streams bound to it (a freed font lives on in those streams).
// The volume may be read and written from any thread.

#include "engine/midi/SynthRenderer.h"

#include <atomic>
#include <memory>
#include <string>

namespace sonavel::engine {

class SoundFont {
public:
    // Loads `path`; null when the file is missing or not a SoundFont 2 file.
    static std::shared_ptr<SoundFont> load(const std::string& path);

    const std::string& path() const { return m_path; }
    float volume() const { return m_volume.load(std::memory_order_relaxed); }
    void setVolume(float volume) { m_volume.store(volume, std::memory_order_relaxed); }

    // FluidSynth's gain for a font volume: volume 0.5 (what the player sets at every start)
    // sounds at FluidSynth's own default gain of 0.2.
    static float gainOf(float volume) { return volume * 0.4f; }

private:
    explicit SoundFont(std::string path) : m_path(std::move(path)) {}

    std::string m_path;
    std::atomic<float> m_volume{1.0f};
    SynthRenderer m_holder;
};

} // namespace sonavel::engine
