#pragma once
// The engine side of a multitrack song: the tracks found in an unpacked archive folder, each a
// decoding float file stream under a decoding tempo stream, all fed into one mixer; and the
// track sliders' volume rule. Used by the archive player (a played mix), the window's mixdown
// and the command-line mixdown (a decoding mix). Any thread that may call the engine.

#include "core/archive/ArchiveTracks.h"
#include "engine/Engine.h"

#include <array>
#include <string>
#include <vector>

namespace sonavel::core {

struct ArchiveTrackSet {
    engine::Handle mixer = 0;
    // Tempo stream of each track place; 0 for a member the engine cannot open (it still takes
    // its place, e.g. a MIDI song stored as "ZZZZ.MID").
    std::array<engine::Handle, kMaxArchiveTracks> tracks{};
    std::vector<std::string> names; // member name of each track place
    int count() const { return static_cast<int>(names.size()); }
};

enum class ArchiveMixUse {
    Play,   // played: ends when all tracks have ended, never stalls while empty
    Decode, // pulled by the caller (mixdown): ends when all tracks have ended
};

// Builds the mixer and its tracks from the members of `folder` (its listing order, at most
// three tracks). The mixer is 0 only when the engine refused it (Init without an output).
ArchiveTrackSet buildArchiveTracks(engine::Engine& engine, const std::string& folder, ArchiveMixUse use);

// Frees the mixer and every track of `set` and zeroes their handles.
void freeArchiveTracks(engine::Engine& engine, ArchiveTrackSet& set);

// A track slider's value (1 loudest ... 127 silent) as the track's volume: (127 - v) / 127.
float trackSliderGain(int sliderValue);

// The value every track slider takes when an archive is loaded.
constexpr int kLoadedTrackSlider = 27;

} // namespace sonavel::core
