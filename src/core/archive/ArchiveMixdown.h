#pragma once
// Mixes the tracks of an unpacked multitrack archive into a 16-bit stereo WAV file, each track
// at the volume of its slider, pulling the decoding mix in fixed blocks so that the caller can
// show progress and cancel between blocks. The engine's WAV-file writer fills the header, whose
// size fields then state exactly the data written. Any thread that may call the engine; the
// caller's progress function runs on the same thread.

#include "core/archive/ArchiveTracks.h"
#include "engine/Engine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace sonavel::core {

// The mix stops once more than this many bytes were mixed (about 237 s of 44.1 kHz 16-bit stereo).
constexpr std::int64_t kMixdownByteLimit = 41807079;
constexpr std::uint32_t kMixdownBlockBytes = 20000;

struct MixdownResult {
    bool ok = false;
    int tracks = 0;             // track places found in the folder
    std::int64_t dataBytes = 0; // sample bytes in the file
    bool cancelled = false;     // progress() asked to stop
    std::string message;        // a sentence for the user when not ok
};

// progress(bytes mixed so far) runs after every block; returning false stops the mix (the
// file is still finished and valid, only shorter). The mix stops after the first block that
// takes it past `byteLimit`.
MixdownResult mixdownArchiveFolder(engine::Engine& engine, const std::string& folder,
                                   const std::array<int, kMaxArchiveTracks>& sliderValues,
                                   const std::string& wavPath,
                                   const std::function<bool(std::int64_t bytes)>& progress = {},
                                   std::int64_t byteLimit = kMixdownByteLimit);

// The track sliders as an archive's load leaves them: 27 on every track, the third (the lyric
// track of a three-track song) at 127, silent.
std::array<int, kMaxArchiveTracks> loadedTrackSliders(int trackCount);

// The whole mixdown of an archive file without the window: unpacks it (with every safety rule
// of the unpacker) into a private temporary folder, mixes its tracks at `sliderValues` (or the
// loaded values) into `wavPath`, and removes the folder. The file appears under its name only
// once it is complete; on any failure nothing is left at `wavPath`.
MixdownResult mixdownArchiveFile(engine::Engine& engine, const std::string& archivePath,
                                 const std::optional<std::array<int, kMaxArchiveTracks>>& sliderValues,
                                 const std::string& wavPath);

} // namespace sonavel::core
