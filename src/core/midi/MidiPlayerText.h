#pragma once
// Texts the MIDI player shows while a song plays: the beats-per-minute label. Pure functions;
// any thread. Numbers are written the same in every locale.

#include <cstdint>
#include <optional>
#include <string>

namespace sonavel::core {

class MidiPlayerText {
public:
    // lblBPM: "Bpm: " and 60000000 / (tempoFactor x song tempo in µs per quarter note) with one
    // decimal ("Bpm: 120.0", "Bpm: 90.0"). nullopt when the product is not positive: the label
    // keeps its text.
    static std::optional<std::string> bpmLabel(double tempoFactor, std::uint32_t songTempo);
};

} // namespace sonavel::core
