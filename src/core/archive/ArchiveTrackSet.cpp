/*
 * Builds and frees the streams of a multitrack song. Each listed member becomes a file stream
 * wrapped in a tempo stream, which feeds one shared mixer; the caller owns the returned handles
 * and gives them back through freeArchiveTracks.
 */
#include "core/archive/ArchiveTrackSet.h"

#include <algorithm>
#include <filesystem>

namespace sonavel::core {

namespace {
constexpr std::uint32_t kMixRate = 44100;
constexpr std::uint32_t kMixChannels = 2;
constexpr int kSliderMax = 127;
} // namespace

ArchiveTrackSet buildArchiveTracks(engine::Engine& engine, const std::string& folder, ArchiveMixUse use) {
    namespace f = engine::flags;
    ArchiveTrackSet set;
    const std::uint32_t mixFlags =
        use == ArchiveMixUse::Play ? (f::kMixerEnd | f::kMixerNonStop) : (f::kDecode | f::kMixerEnd);
    set.mixer = engine.mixerCreate(kMixRate, kMixChannels, mixFlags);
    set.names = archiveTrackNames(listFolderFiles(folder));
    for (std::size_t t = 0; t < set.names.size(); ++t) {
        const std::string path = (std::filesystem::path(folder) / set.names[t]).string();
        const engine::Handle file = engine.streamCreateFile(path, f::kDecode | f::kFloat | f::kUnicode);
        const engine::Handle tempo = file ? engine.tempoCreate(file, f::kDecode | f::kFreeSource) : 0;
        // The set keeps only the tempo handle, so a file stream that got no tempo stream must be
        // freed here.
        if (file && !tempo)
            engine.channelFree(file);
        // A zero is stored too, which keeps index t in step with names and the sliders.
        set.tracks[t] = tempo;
        if (tempo && set.mixer)
            engine.mixerAddChannel(set.mixer, tempo, 0);
    }
    return set;
}

void freeArchiveTracks(engine::Engine& engine, ArchiveTrackSet& set) {
    engine.channelFree(set.mixer);
    set.mixer = 0;
    for (auto& track : set.tracks) {
        engine.channelFree(track);
        track = 0;
    }
}

float trackSliderGain(int sliderValue) {
    // Out-of-range values are clamped first: 0 gives 1.0, 200 counts as 127 and gives 0.
    const int v = std::clamp(sliderValue, 0, kSliderMax);
    return static_cast<float>(kSliderMax - v) / static_cast<float>(kSliderMax);
}

} // namespace sonavel::core
