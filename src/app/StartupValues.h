#pragma once
// What start-up settles for the whole run: the output format, the sound font, the waveform
// palette, the lyric colours, the settings files and the last answer of a question box.
// Owned by AppModel; UI thread only.

#include "core/app/Rgb.h"
#include "core/app/SettingsFiles.h"
#include "core/app/SpectrumPalette.h"
#include "engine/Engine.h"

#include <cstdint>
#include <string>

namespace sonavel::app {

struct StartupValues {
    std::uint32_t FloatSampleFlag = 0; // engine::flags::kFloat when float streams work
    std::uint32_t OutputRate = 44100;
    std::string SoundFontPath;
    engine::Handle SoundFontHandle = 0;
    float MidiTempoFactor = 1.0f;
    std::int32_t SpectrumMode = 3;
    std::int32_t SpectrumColumn = 0;
    core::BitmapInfoHeader SpectrumBitmapHeader{};
    core::PaletteTable SpectrumPalette{};
    core::Rgb LyricsHighlightColour{255, 0, 0};
    core::Rgb LyricsTextColour{255, 255, 255};

    core::Settings settings;
    int LastMessageAnswer = 0;
};

} // namespace sonavel::app
