/*
 * Turns slider positions into engine parameters and label texts, without keeping state or calling
 * the engine. Most record builders take or create a record, fill it and return it, so the caller
 * has to pass the result on; applyCompressorSetting instead changes the caller's record in place.
 */
#include "core/effects/EffectSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sonavel::core {

int wholePart(double value) {
    if (!std::isfinite(value))
        return 0;
    // Clamping first keeps the cast in range. Floor rounds downwards, so -2.5 gives -3.
    return static_cast<int>(std::floor(std::clamp(value, -2147483648.0, 2147483647.0)));
}

int reverbLevel(double sliderValue) {
    if (!std::isfinite(sliderValue))
        return 0;
    // Halves go to the even neighbour under the default rounding mode: 2.5 gives 2.
    return static_cast<int>(std::nearbyint(std::clamp(sliderValue, -32768.0, 32767.0)));
}

float reverbMixDb(int level) {
    // Cubing in double avoids the integer overflow that large levels would cause. Level 10 gives
    // -12 dB and level 20 gives -96 dB.
    const double x = level;
    return static_cast<float>(-0.012 * x * x * x);
}

engine::ReverbParams withReverbLevel(engine::ReverbParams record, int level) {
    record.reverbMixDb = reverbMixDb(level);
    return record;
}

void applyCompressorSetting(engine::CompressorParams& record, int index, double gainSliderValue) {
    // Only index 1 uses the slider value; an unknown index leaves the record unchanged.
    switch (index) {
    case 0:
        record.attackMs = 10.0f;
        break;
    case 1:
        record.gainDb = static_cast<float>(gainSliderValue);
        break;
    case 2:
        record.ratio = 3.0f;
        break;
    case 3:
        record.releaseMs = 200.0f;
        break;
    case 4:
        record.thresholdDb = -15.0f;
        break;
    case 5:
        record.channelMask = engine::kAllChannels;
        break;
    default:
        break;
    }
}

engine::CompressorParams compressorRecord(double gainSliderValue, engine::CompressorParams record) {
    for (int i = 0; i < kCompressorSettingCount; ++i)
        applyCompressorSetting(record, i, gainSliderValue);
    return record;
}

engine::PeakingBand eqBand(int band) {
    engine::PeakingBand b;
    b.band = band;
    b.bandwidth = 2.5f;
    b.q = 1.0f;
    // A band outside the table gets 1000 Hz but keeps its given number.
    b.centerHz = band >= 0 && band < kEqBandCount ? kEqCentresHz[static_cast<std::size_t>(band)] : 1000.0f;
    b.gainDb = 0.0f;
    b.channelMask = engine::kAllChannels;
    return b;
}

float eqGainDb(double sliderValue) {
    // The slider runs upside down: position -6 means +6 dB.
    return static_cast<float>(-sliderValue);
}

engine::PeakingBand eqBandAt(int band, double sliderValue) {
    auto b = eqBand(band);
    b.gainDb = eqGainDb(sliderValue);
    return b;
}

std::string equaliserCaption(bool equaliserOn) {
    return equaliserOn ? "EQ/OFF" : "EQ/ON";
}

float midiTempoFactor(double sliderValue, int sliderMax) {
    const double divisor = 30.0 - sliderValue;
    // Written as a negated test so that NaN also takes the neutral factor. With a maximum of 20,
    // position 10 gives 20 / 20 = 1.
    if (!(divisor > 0.0))
        return 1.0f;
    return static_cast<float>(sliderMax / divisor);
}

std::string midiTempoLabel(double sliderValue, int sliderMax) {
    // With a maximum of 20, position 12 gives "-10%", and 7.5 gives "15%" because -2.5 floors to
    // -3.
    return std::to_string(-5 * wholePart(sliderValue - sliderMax / 2.0)) + "%";
}

int midiTransposeParameter(double sliderValue) {
    return kMidiTransposeNeutral - wholePart(sliderValue);
}

float midiFontVolume(double sliderValue) {
    return static_cast<float>((10.0 - sliderValue) / 10.0);
}

std::string multitrackTimeLabel(double tempoSliderValue, double trackSeconds) {
    const long long b = std::llround(std::isfinite(trackSeconds) ? trackSeconds : 0.0);
    // The slider counts as a whole percentage to take off: 10.7 on 187.4 seconds gives 187 - 19 =
    // 168, shown as "2:48".
    const long long c = std::llround(wholePart(tempoSliderValue) * static_cast<double>(b) / 100.0);
    const long long left = b - c;
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld", left / 60, left % 60);
    return text;
}

} // namespace sonavel::core
