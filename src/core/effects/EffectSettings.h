#pragma once
// The effects panel's arithmetic: slider positions turned into effect records and labels,
// the equaliser band table, the compressor settings table and the controls' first values.
// Pure functions and constants; any thread.

#include "engine/fx/EffectRecords.h"

#include <array>
#include <string>

namespace sonavel::core {

// The whole part of a slider value: rounded toward minus infinity.
int wholePart(double value);

// --- Reverb (voice track) ---
inline constexpr int kReverbLevelInitial = 3;
inline constexpr int kReverbLevelOff = 20; // where the slider rests while the reverb is off
inline constexpr int kReverbLevelMax = 20;
// The reverb level of a slider position: rounded to the nearest whole number.
int reverbLevel(double sliderValue);
// Reverb mix for a level: -0.012 * x^3 dB, computed in double and stored as float
// (0 -> 0 dB, 10 -> -12 dB, 20 -> -96 dB).
float reverbMixDb(int level);
// `record` with only its reverb mix set for `level` (the other fields keep what they were).
engine::ReverbParams withReverbLevel(engine::ReverbParams record, int level);

// --- Compressor (playback stream) ---
inline constexpr int kCompressorGainInitial = 2;
inline constexpr int kCompressorSettingCount = 6;
// Changes the one field that setting `index` (0-5) names: 0 attack 10 ms, 1 gain = slider
// value in dB, 2 ratio 3, 3 release 200 ms, 4 threshold -15 dB, 5 all channels. Another index
// changes nothing.
void applyCompressorSetting(engine::CompressorParams& record, int index, double gainSliderValue);
// A record with settings 0 to 5 applied in turn over `record`.
engine::CompressorParams compressorRecord(double gainSliderValue, engine::CompressorParams record = {});

// --- Voice equaliser ---
inline constexpr int kEqBandCount = 7;
inline constexpr int kEqSliderMin = -10;
inline constexpr int kEqSliderMax = 10;
inline constexpr std::array<float, kEqBandCount> kEqCentresHz = {80, 200, 1500, 4000, 7500, 10000, 12000};
// Band `band` (0-6) of the table: bandwidth 2.5 octaves, Q 1, all channels, 0 dB.
engine::PeakingBand eqBand(int band);
// A band slider gives minus its value in dB: +6 cuts by 6 dB, -10 boosts by 10 dB.
float eqGainDb(double sliderValue);
// `eqBand(band)` with the gain of `sliderValue`.
engine::PeakingBand eqBandAt(int band, double sliderValue);
// Caption of the equaliser button after a press that left the equaliser on or off.
std::string equaliserCaption(bool equaliserOn);

// --- Pitch and tempo ---
inline constexpr int kAudioTempoMin = -30, kAudioTempoMax = 30;
inline constexpr int kAudioPitchMin = -8, kAudioPitchMax = 8;
inline constexpr int kMidiTempoMax = 20, kMidiTempoNeutral = 10;
inline constexpr int kMidiPitchMin = -10, kMidiPitchMax = 10;
inline constexpr int kFontVolumeSliderMin = 1, kFontVolumeSliderMax = 10, kFontVolumeSliderInitial = 5;
inline constexpr int kMidiTransposeNeutral = 100;
// MIDI tempo multiplier of the tempo slider: max / (30 - value); 10 gives 1, 0 gives 2/3.
float midiTempoFactor(double sliderValue, int sliderMax = kMidiTempoMax);
// The MIDI tempo label: -5 * wholePart(value - max / 2) followed by "%" (10 -> "0%", 0 -> "50%").
std::string midiTempoLabel(double sliderValue, int sliderMax = kMidiTempoMax);
// Transposition sent for the MIDI pitch slider: 100 + t, t = -wholePart(value).
int midiTransposeParameter(double sliderValue);
// Sound-font volume of the MIDI volume slider: (10 - value) / 10.
float midiFontVolume(double sliderValue);
// The multitrack time label after a tempo change: length b (whole seconds) less
// c = round(tempo * b / 100), as minutes ":" two-digit seconds (10 % of 200 s -> "3:00").
std::string multitrackTimeLabel(double tempoSliderValue, double trackSeconds);

// --- First values of the effects panel's controls ---
struct EffectsPanelInitial {
    bool reverbTicked = false;
    int reverbLevel = kReverbLevelInitial;
    const char* reverbLabel = "Off";
    bool compressorTicked = false;
    int compressorGain = kCompressorGainInitial;
    const char* compressorLabel = "Off";
    const char* equaliserCaption = "EQ/OFF";
    bool equaliserOn = false;
    std::array<int, kEqBandCount> eqSliders{};
    bool vocalRemoverTicked = false;
    bool amplitudeTicked = false;
    int audioTempo = 0, audioPitch = 0;
    int midiTempo = kMidiTempoNeutral, midiPitch = 0;
    int fontVolumeSlider = kFontVolumeSliderInitial;
    int melodyVolume = 127;
};

} // namespace sonavel::core
