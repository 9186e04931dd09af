// Switching each effect on and off and jumping its parameters while a tone plays: no step
// between neighbouring output samples may clearly exceed the largest step the effect gives
// the same tone when it is held at any one of the visited settings (a click would be a step
// near the full amplitude).
#include "FxSignals.h"
#include "engine/fx/Compressor.h"
#include "engine/fx/PeakingEqualizer.h"
#include "engine/fx/Reverb.h"
#include "engine/fx/VocalRemover.h"
#include "engine/fx/VolumeStage.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

using namespace sonavel::engine;
using sonavel::fxtest::kBlockFrames;
using sonavel::fxtest::largestStep;
using sonavel::fxtest::runBlocks;

namespace {

constexpr int kRate = 44100;

// Left a 440 Hz tone, right a 440 Hz and a 660 Hz tone: common and side parts for every effect.
std::vector<float> music(double seconds) {
    const auto frames = static_cast<std::int64_t>(seconds * kRate);
    return sonavel::testsupport::generated(
               kRate, 2, frames,
               [](std::int64_t f, int c) {
                   const double t = static_cast<double>(f) / kRate;
                   const double common = 0.4 * std::sin(2.0 * std::numbers::pi * 440.0 * t);
                   return static_cast<float>(
                       c == 0 ? common : common + 0.2 * std::sin(2.0 * std::numbers::pi * 660.0 * t));
               })
        .samples;
}

template <typename Effect> using Action = std::function<void(Effect&)>;

// Runs `events` (block index -> action) on a fresh effect and returns the largest step of its
// output against the largest steady step of every state the events visit.
template <typename Effect>
void expectNoClick(const std::function<std::unique_ptr<Effect>()>& make, const Action<Effect>& initial,
                   const std::map<std::size_t, Action<Effect>>& events) {
    const double seconds = 0.5 + static_cast<double>(events.rbegin()->first * kBlockFrames) / kRate;
    const std::size_t steadyFrom = kRate / 4;

    // The largest step of each visited state held still, the dry tone included.
    auto reference = music(2.0);
    float allowed = largestStep(reference, 2, 1, reference.size() / 2);
    std::vector<Action<Effect>> visited{initial};
    for (const auto& [block, action] : events)
        visited.push_back(action);
    for (std::size_t upTo = 1; upTo <= visited.size(); ++upTo) {
        auto held = make();
        for (std::size_t i = 0; i < upTo; ++i)
            visited[i](*held);
        auto out = music(2.0);
        runBlocks(*held, out, 2);
        allowed = std::max(allowed, largestStep(out, 2, steadyFrom, out.size() / 2));
    }

    auto effect = make();
    initial(*effect);
    auto out = music(seconds);
    runBlocks(*effect, out, 2, [&](std::size_t block) {
        if (auto it = events.find(block); it != events.end())
            it->second(*effect);
    });
    const float worst = largestStep(out, 2, 1, out.size() / 2);
    // The margin covers the noise-like reverberation, whose largest step varies with the
    // stretch measured; a click is a step several times larger.
    EXPECT_LE(worst, 1.2f * allowed) << "largest steady step " << allowed;
}

PeakingBand eqBand(float gainDb) {
    PeakingBand b;
    b.centerHz = 440.0f;
    b.bandwidth = 1.0f;
    b.gainDb = gainDb;
    return b;
}

TEST(EffectSwitching, EqualiserGainJumpsAndSwitching) {
    expectNoClick<PeakingEqualizer>([] { return std::make_unique<PeakingEqualizer>(kRate, 2); },
                                    [](PeakingEqualizer& e) { e.setBand(eqBand(10.0f)); },
                                    {{40, [](PeakingEqualizer& e) { e.setBand(eqBand(-10.0f)); }},
                                     {42, [](PeakingEqualizer& e) { e.setBand(eqBand(10.0f)); }},
                                     {60, [](PeakingEqualizer& e) { e.setEnabled(false); }},
                                     {80, [](PeakingEqualizer& e) { e.setEnabled(true); }},
                                     {100, [](PeakingEqualizer& e) { e.setBand(eqBand(-10.0f)); }}});
}

TEST(EffectSwitching, EqualiserFastSliderDrag) {
    // A slider dragged from -10 to +10 dB and back, one step per block.
    std::map<std::size_t, Action<PeakingEqualizer>> drag;
    for (int i = 0; i <= 40; ++i) {
        const float gain = i <= 20 ? -10.0f + static_cast<float>(i) : 30.0f - static_cast<float>(i);
        drag[static_cast<std::size_t>(40 + i)] = [gain](PeakingEqualizer& e) { e.setBand(eqBand(gain)); };
    }
    expectNoClick<PeakingEqualizer>([] { return std::make_unique<PeakingEqualizer>(kRate, 2); },
                                    [](PeakingEqualizer& e) { e.setBand(eqBand(-10.0f)); }, drag);
}

CompressorParams squeeze(float gainDb, float thresholdDb, float ratio) {
    CompressorParams p;
    p.gainDb = gainDb;
    p.thresholdDb = thresholdDb;
    p.ratio = ratio;
    return p;
}

TEST(EffectSwitching, CompressorJumpsAndSwitching) {
    expectNoClick<Compressor>([] { return std::make_unique<Compressor>(kRate, 2); },
                              [](Compressor& c) { c.setParams(squeeze(0.0f, -40.0f, 10.0f)); },
                              {{40, [](Compressor& c) { c.setParams(squeeze(20.0f, -40.0f, 10.0f)); }},
                               {60, [](Compressor& c) { c.setEnabled(false); }},
                               {80, [](Compressor& c) { c.setEnabled(true); }},
                               {100, [](Compressor& c) { c.setParams(squeeze(0.0f, 0.0f, 1.0f)); }},
                               {120, [](Compressor& c) { c.setParams(squeeze(0.0f, -40.0f, 10.0f)); }}});
}

ReverbParams room(float mixDb, float timeMs) {
    ReverbParams p;
    p.reverbMixDb = mixDb;
    p.reverbTimeMs = timeMs;
    p.highFreqRtRatio = 0.5f;
    return p;
}

TEST(EffectSwitching, ReverbJumpsAndSwitching) {
    expectNoClick<Reverb>([] { return std::make_unique<Reverb>(kRate, 2); },
                          [](Reverb& r) { r.setParams(room(-96.0f, 500.0f)); },
                          {{40, [](Reverb& r) { r.setParams(room(0.0f, 500.0f)); }},
                           {60, [](Reverb& r) { r.setParams(room(0.0f, 3000.0f)); }},
                           {80, [](Reverb& r) { r.setEnabled(false); }},
                           {100, [](Reverb& r) { r.setEnabled(true); }},
                           {120, [](Reverb& r) { r.setParams(room(-96.0f, 3000.0f)); }}});
}

TEST(EffectSwitching, VolumeJumpsAndSwitching) {
    expectNoClick<VolumeStage>([] { return std::make_unique<VolumeStage>(kRate, 2); },
                               [](VolumeStage& v) {
                                   v.setParams({1.0f, 0.0f});
                               },
                               {{40,
                                 [](VolumeStage& v) {
                                     v.setParams({0.0f, 0.0f});
                                 }},
                                {60,
                                 [](VolumeStage& v) {
                                     v.setParams({2.0f, 0.0f});
                                 }},
                                {80, [](VolumeStage& v) { v.setEnabled(false); }},
                                {100, [](VolumeStage& v) { v.setEnabled(true); }}});
}

TEST(EffectSwitching, VocalRemoverSwitching) {
    expectNoClick<VocalRemover>([] { return std::make_unique<VocalRemover>(kRate, 2); }, [](VocalRemover&) {},
                                {{40, [](VocalRemover& v) { v.setEnabled(false); }},
                                 {41, [](VocalRemover& v) { v.setEnabled(true); }},
                                 {60, [](VocalRemover& v) { v.setEnabled(false); }},
                                 {80, [](VocalRemover& v) { v.setEnabled(true); }}});
}

TEST(VolumeStage, ReachesItsLevelAndIdlesWhenOff) {
    VolumeStage stage(kRate, 2);
    stage.setParams({0.5f, 0.1f});
    auto out = music(0.5);
    const auto dry = out;
    runBlocks(stage, out, 2);
    EXPECT_FLOAT_EQ(stage.level(), 0.5f);
    EXPECT_FLOAT_EQ(out[out.size() - 1], 0.5f * dry[dry.size() - 1]);
    stage.setEnabled(false);
    auto more = music(0.2);
    runBlocks(stage, more, 2);
    EXPECT_TRUE(stage.idle());
}

} // namespace
