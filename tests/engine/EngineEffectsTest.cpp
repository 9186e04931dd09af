// The standard effects through the engine's calls: each does what its record says on a
// decoding channel, records of the wrong kind, handles of the wrong kind and values out of
// range are refused, and switching an effect on and off on a played channel (the offline
// output's render) never steps further than the signal itself does.
#include "engine/Engine.h"
#include "fx/FxSignals.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

using namespace sonavel::engine;
using sonavel::fxtest::largestStep;
using sonavel::fxtest::peakDb;
using sonavel::fxtest::rmsDb;
using sonavel::testsupport::Signal;
using sonavel::testsupport::sine;

namespace {

// Signals, streams and the offline device share this rate, so an offset from frames() means the
// same moment in the input and in the output.
constexpr int kRate = 44100;

// A float stream (decoding or played) that plays `signal` once.
Handle streamOf(Engine& engine, const Signal& signal, std::uint32_t extraFlags) {
    // The callback outlives this call and the signal is often a temporary, so the samples are
    // copied and owned by the callback. The read position is shared as well, so copies of the
    // callback go on from the same place.
    auto samples = std::make_shared<const std::vector<float>>(signal.samples);
    auto at = std::make_shared<std::size_t>(0);
    return engine.streamCreate(kRate, static_cast<std::uint32_t>(signal.channels), flags::kFloat | extraFlags,
                               [samples, at](void* buffer, std::uint32_t bytes) {
                                   // The position never passes the end, so the subtraction cannot
                                   // wrap. At the end this gives zero, and returning zero bytes
                                   // tells the engine that the stream is over.
                                   const std::size_t n =
                                       std::min<std::size_t>(bytes / sizeof(float), samples->size() - *at);
                                   std::memcpy(buffer, samples->data() + *at, n * sizeof(float));
                                   *at += n;
                                   return static_cast<std::uint32_t>(n * sizeof(float));
                               });
}

// Everything a decoding channel over `signal` gives with one effect of `type`, set up by `setUp`.
std::vector<float> processed(const Signal& signal, FxType type,
                             const std::function<void(Engine&, FxHandle)>& setUp) {
    // No device is opened, because a decoding channel is pulled by hand. The effect is set up
    // before the first pull, so its parameters hold from the first sample.
    Engine engine;
    const Handle h = streamOf(engine, signal, flags::kDecode);
    const FxHandle fx = engine.channelSetFX(h, type, 0);
    EXPECT_TRUE(fx);
    setUp(engine, fx);
    std::vector<float> out(signal.samples.size());
    std::size_t got = 0;
    // Counts here are floats, not bytes. The size is tested first, so a full buffer ends the loop
    // without another read. Output beyond the input's length is not collected, and an early end
    // fails the check below.
    for (std::int64_t n; got < out.size() &&
                         (n = engine.channelGetDataFloat(h, out.data() + got,
                                                         static_cast<std::uint32_t>(out.size() - got))) > 0;)
        got += static_cast<std::size_t>(n);
    EXPECT_EQ(got, out.size());
    return out;
}

// Counts frames, rounded down: 0.5 s is 22050. An index into interleaved stereo needs this times
// two.
std::size_t frames(double seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

struct EqCase {
    double toneHz;
    double expectedDb;
    double toleranceDb;
};

class EnginePeakingEq : public testing::TestWithParam<EqCase> {};

TEST_P(EnginePeakingEq, BandRaisesItsCentreAndLeavesTwoOctavesAwayAlone) {
    const EqCase c = GetParam();
    // At amplitude 0.25 a 6 dB boost reaches only about 0.5, so there is room below full scale.
    const Signal tone = sine(c.toneHz, 1.0, kRate, 2, 0.25f);
    const auto out = processed(tone, FxType::PeakingEq, [](Engine& engine, FxHandle fx) {
        PeakingBand band;
        band.band = 3;
        band.bandwidth = 1.0f;
        band.centerHz = 1000.0f;
        band.gainDb = 6.0f;
        EXPECT_TRUE(engine.fxSetParameters(fx, band));
    });
    for (std::uint32_t channel = 0; channel < 2; ++channel) {
        // Gain is output against input over the same second half of the tone, which leaves the
        // filter's start-up out of the measurement.
        const double gain = rmsDb(out, 2, channel, frames(0.5), frames(1.0)) -
                            rmsDb(tone.samples, 2, channel, frames(0.5), frames(1.0));
        EXPECT_NEAR(gain, c.expectedDb, c.toleranceDb) << c.toneHz << " Hz";
    }
}

// 4000 Hz and 250 Hz lie two octaves above and below the 1000 Hz centre. They get the wider
// tolerance because the edges of the bell need not be exactly flat there.
INSTANTIATE_TEST_SUITE_P(Tones, EnginePeakingEq,
                         testing::Values(EqCase{1000.0, 6.0, 0.2}, EqCase{4000.0, 0.0, 0.5},
                                         EqCase{250.0, 0.0, 0.5}));

TEST(EngineEffects, CompressorBringsALoudToneDownByItsRatio) {
    // A peak of 10^(-3/20), about 0.708, is -3 dBFS.
    const Signal tone = sine(440.0, 1.5, kRate, 2, static_cast<float>(std::pow(10.0, -3.0 / 20.0)));
    const auto out = processed(tone, FxType::Compressor, [](Engine& engine, FxHandle fx) {
        CompressorParams params;
        // Reading the defaults first leaves the fields not named here as the engine set them.
        EXPECT_TRUE(engine.fxGetParameters(fx, params));
        params.ratio = 3.0f;
        params.thresholdDb = -15.0f;
        EXPECT_TRUE(engine.fxSetParameters(fx, params));
    });
    // 12 dB over the threshold leaves 4 dB over it: -11 dBFS.
    EXPECT_NEAR(peakDb(out, 2, 0, frames(1.0), frames(1.5)), -11.0, 0.5);
    // The window starts after one second so that the gain has settled, and the second channel must
    // be brought down as far as the first.
    EXPECT_NEAR(peakDb(out, 2, 1, frames(1.0), frames(1.5)), -11.0, 0.5);
}

class EngineReverbTime : public testing::TestWithParam<float> {};

TEST_P(EngineReverbTime, TailFallsSixtyDecibelsInTheReverbTime) {
    const float reverbMs = GetParam();
    Signal burst = sine(500.0, 0.01, kRate, 2, 0.5f);
    // The output is cut to the input's length, so the silence is what makes room for the tail. For
    // 500 ms it lasts 1.3 s, while the later window ends at 0.65 s.
    sonavel::testsupport::append(burst,
                                 sonavel::testsupport::silence(0.3 + 2.0 * reverbMs / 1000.0, kRate, 2));
    const auto out = processed(burst, FxType::Reverb, [&](Engine& engine, FxHandle fx) {
        ReverbParams params;
        params.reverbTimeMs = reverbMs;
        params.highFreqRtRatio = 0.999f;
        EXPECT_TRUE(engine.fxSetParameters(fx, params));
    });
    const std::size_t window = frames(0.05);
    // The burst ends at 10 ms, so a window from 100 ms on holds only the tail.
    const std::size_t early = frames(0.1);
    // The second window starts exactly one reverb time after the first, so the fall between them
    // should be the 60 dB that define that time.
    const std::size_t late = early + frames(reverbMs / 1000.0);
    const double fall = rmsDb(out, 2, 0, early, early + window) - rmsDb(out, 2, 0, late, late + window);
    EXPECT_NEAR(fall, 60.0, 6.0) << reverbMs << " ms";
}

INSTANTIATE_TEST_SUITE_P(Times, EngineReverbTime, testing::Values(500.0f, 1500.0f));

TEST(EngineEffects, ReverbAtTheLowestMixLeavesTheDrySignal) {
    const Signal tone = sine(440.0, 0.5, kRate, 2, 0.5f);
    const auto out = processed(tone, FxType::Reverb, [](Engine& engine, FxHandle fx) {
        ReverbParams params;
        EXPECT_TRUE(engine.fxGetParameters(fx, params));
        // -96 dB is a factor of about 0.000016, far below the 0.001 allowed. The comparison goes
        // sample by sample, so a delayed dry signal would fail as well.
        params.reverbMixDb = -96.0f;
        EXPECT_TRUE(engine.fxSetParameters(fx, params));
    });
    float worst = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i)
        worst = std::max(worst, std::fabs(out[i] - tone.samples[i]));
    EXPECT_LT(worst, 1e-3f);
}

struct VolumeCase {
    VolumeParams params;
    double at;         // seconds into the stream
    double expectedDb; // gain there
};

class EngineVolumeStage : public testing::TestWithParam<VolumeCase> {};

TEST_P(EngineVolumeStage, ReachesItsLevelInItsTime) {
    const VolumeCase c = GetParam();
    const Signal tone = sine(440.0, 1.0, kRate, 2, 0.5f);
    const auto out = processed(tone, FxType::Volume, [&](Engine& engine, FxHandle fx) {
        VolumeParams defaults;
        EXPECT_TRUE(engine.fxGetParameters(fx, defaults));
        // The effect starts at unity gain, and the timed case below relies on this as the level
        // its fade begins from.
        EXPECT_EQ(defaults.level, 1.0f);
        EXPECT_TRUE(engine.fxSetParameters(fx, c.params));
    });
    const std::size_t from = frames(c.at);
    // The window is kept to 10 ms because the level may still be moving. In the fade from 1 to 0
    // over 0.5 s, gain goes from 0.50 to 0.48 within it, averaging about -6.2 dB, which the 0.2 dB
    // tolerance just covers.
    const double gain =
        rmsDb(out, 2, 1, from, from + frames(0.01)) - rmsDb(tone.samples, 2, 1, from, from + frames(0.01));
    EXPECT_NEAR(gain, c.expectedDb, 0.2) << c.params.level << " in " << c.params.seconds << " s at " << c.at;
}

// A level is a linear factor: 0.5 is -6.02 dB and 2.0 is +6.02 dB. The third case, halfway through
// its fade, is at 0.5 only if the ramp is linear in amplitude.
INSTANTIATE_TEST_SUITE_P(Levels, EngineVolumeStage,
                         testing::Values(VolumeCase{{0.5f, 0.0f}, 0.5, -6.02},
                                         VolumeCase{{0.25f, 0.0f}, 0.5, -12.04},
                                         VolumeCase{{0.0f, 0.5f}, 0.25, -6.02},
                                         VolumeCase{{2.0f, 0.0f}, 0.5, 6.02}));

// One record of every kind and the effect each belongs to.
struct Kind {
    FxType type;
    // The record's type is hidden behind these functions, so records of different types can sit in
    // one list and be tried on any effect.
    std::function<bool(Engine&, FxHandle)> set;
    std::function<bool(Engine&, FxHandle)> get;
};

template <typename Record> Kind kind(FxType type, Record record = {}) {
    return {type, [record](Engine& e, FxHandle fx) { return e.fxSetParameters(fx, record); },
            [record](Engine& e, FxHandle fx) {
                // The captured record is const inside the lambda and the engine writes its answer
                // into the argument, so each read works on a copy.
                Record copy = record;
                return e.fxGetParameters(fx, copy);
            }};
}

std::vector<Kind> kinds() {
    PeakingBand band;
    // The set and the later read must name the same valid band, since a band that was not set
    // cannot be read back.
    band.band = 0;
    return {kind<PitchShiftParams>(FxType::PitchShift), kind<ReverbParams>(FxType::Reverb),
            kind<CompressorParams>(FxType::Compressor), kind(FxType::PeakingEq, band),
            kind<VolumeParams>(FxType::Volume)};
}

TEST(EngineEffects, RecordsOfAnotherEffectAreRefusedWithIllegalType) {
    Engine engine;
    const Handle h = streamOf(engine, sine(440.0, 0.1, kRate, 2), flags::kDecode);
    for (const Kind& effect : kinds()) {
        const FxHandle fx = engine.channelSetFX(h, effect.type, 0);
        ASSERT_TRUE(fx);
        for (const Kind& record : kinds()) {
            // Five effects against five records make 25 pairs, of which only the five on the
            // diagonal fit.
            const bool fits = record.type == effect.type;
            // The set comes before the get, because the equaliser can return only a band that has
            // been set. A success must also put the error code back to Ok, or the refusal before
            // it would still show.
            EXPECT_EQ(record.set(engine, fx), fits)
                << static_cast<int>(effect.type) << " <- " << static_cast<int>(record.type);
            EXPECT_EQ(engine.errorGetCode(), fits ? ErrorCode::Ok : ErrorCode::IllegalType);
            EXPECT_EQ(record.get(engine, fx), fits);
            EXPECT_EQ(engine.errorGetCode(), fits ? ErrorCode::Ok : ErrorCode::IllegalType);
        }
    }
    // A type number the engine does not know is refused when the effect is created, and no handle
    // is given out.
    EXPECT_FALSE(engine.channelSetFX(h, static_cast<FxType>(0x10005), 0));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::IllegalType);
}

TEST(EngineEffects, ValuesOutOfRangeAreRefusedAndChangeNothing) {
    // Comparisons with NaN are false, so a check written as "below the minimum or above the
    // maximum" would let it through. It needs a case of its own.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    Engine engine;
    const Handle h = streamOf(engine, sine(440.0, 0.1, kRate, 2), flags::kDecode);
    const FxHandle reverb = engine.channelSetFX(h, FxType::Reverb, 0);
    const FxHandle compressor = engine.channelSetFX(h, FxType::Compressor, 0);
    const FxHandle eq = engine.channelSetFX(h, FxType::PeakingEq, 0);
    const FxHandle volume = engine.channelSetFX(h, FxType::Volume, 0);
    const std::vector<std::function<bool()>> refused = {
        [&] {
            return engine.fxSetParameters(reverb, ReverbParams{0.0f, 3.0f, 1000.0f, 0.5f});
        },
        [&] {
            return engine.fxSetParameters(reverb, ReverbParams{0.0f, 0.0f, nan, 0.5f});
        },
        [&] {
            // Only the third value differs from the record the switching test uses, 0.5 in place
            // of 3.0, so the refusal can only come from it.
            return engine.fxSetParameters(compressor,
                                          CompressorParams{0.0f, -15.0f, 0.5f, 10.0f, 200.0f, -1});
        },
        [&] {
            // Band 16 is out of range, while the tests above use bands 0 and 3.
            return engine.fxSetParameters(eq, PeakingBand{16, 1.0f, 1.0f, 1000.0f, 6.0f, -1});
        },
        [&] {
            return engine.fxSetParameters(eq, PeakingBand{0, 0.0f, 0.0f, 1000.0f, 6.0f, -1});
        },
        [&] {
            return engine.fxSetParameters(eq, PeakingBand{0, 1.0f, 1.0f, -5.0f, 6.0f, -1});
        },
        [&] {
            // A negative level is refused, but zero is valid and is used as a fade target above.
            return engine.fxSetParameters(volume, VolumeParams{-1.0f, 0.0f});
        },
        [&] {
            // The record's band number chooses which band to read. Number 5 is in range but was
            // not set, so this is an error and not a record of default values.
            PeakingBand neverSet{5, 1.0f, 1.0f, 1000.0f, 0.0f, -1};
            return engine.fxGetParameters(eq, neverSet);
        },
    };
    for (std::size_t i = 0; i < refused.size(); ++i) {
        EXPECT_FALSE(refused[i]()) << "case " << i;
        EXPECT_EQ(engine.errorGetCode(), ErrorCode::IllegalParam) << "case " << i;
    }
    ReverbParams kept;
    // Two refused records were sent to this reverb. Finding the defaults shows that no field was
    // stored before the check failed, and a stored NaN would not compare equal to anything.
    ASSERT_TRUE(engine.fxGetParameters(reverb, kept));
    EXPECT_EQ(kept.reverbMixDb, ReverbParams{}.reverbMixDb);
    EXPECT_EQ(kept.reverbTimeMs, ReverbParams{}.reverbTimeMs);
}

TEST(EngineEffects, HandlesOfAnotherKindAreRefusedWithHandle) {
    // The handle types keep most mix-ups from compiling; a number wrapped into the wrong type
    // still fails at run time.
    Engine engine;
    const Handle h = streamOf(engine, sine(440.0, 0.1, kRate, 2), flags::kDecode);
    const FxHandle fx = engine.channelSetFX(h, FxType::Compressor, 0);
    const DspHandle dsp = engine.channelSetDSP(
        h, [](float*, std::uint32_t, std::uint32_t) {}, 0);
    const SyncHandle sync = engine.channelSetSync(h, SyncType::End, 0, [](Handle, Handle, std::uint32_t) {});
    CompressorParams params;
    // Zero, a channel, a DSP, a sync and a number that was not handed out are each wrapped as an
    // effect handle. The engine must look at the kind of thing behind the number and not just at
    // whether the number is in use.
    for (const std::uint32_t wrong : {0u, h, dsp.value(), sync.value(), 999u}) {
        EXPECT_FALSE(engine.fxSetParameters(FxHandle{wrong}, params)) << wrong;
        EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
        EXPECT_FALSE(engine.fxGetParameters(FxHandle{wrong}, params)) << wrong;
        EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
    }
    // The channel is right here and only the second handle is of the wrong kind. The last of these
    // four calls turns it round, with a real effect but an effect's number as the channel.
    EXPECT_FALSE(engine.channelRemoveFX(h, FxHandle{dsp.value()}));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
    EXPECT_FALSE(engine.channelRemoveDSP(h, DspHandle{fx.value()}));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
    EXPECT_FALSE(engine.channelRemoveSync(h, SyncHandle{fx.value()}));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
    EXPECT_FALSE(engine.channelRemoveFX(fx.value(), fx));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
    // All three are still there, and a removed effect's handle is invalid at once.
    EXPECT_TRUE(engine.channelRemoveDSP(h, dsp));
    EXPECT_TRUE(engine.channelRemoveSync(h, sync));
    EXPECT_TRUE(engine.channelRemoveFX(h, fx));
    // The local copy of the handle still holds its number, so the engine itself must have
    // forgotten it.
    EXPECT_FALSE(engine.fxGetParameters(fx, params));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
}

// An effect switched on, set, and switched off again while a tone plays.
struct SwitchCase {
    // Used in failure messages and, with its spaces replaced, as the test's name.
    const char* name;
    FxType type;
    std::function<void(Engine&, FxHandle)> set;
};

class EngineEffectSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(EngineEffectSwitch, SwitchingOnAndOffDoesNotClick) {
    const SwitchCase c = GetParam();
    Engine engine;
    ASSERT_TRUE(engine.init(0, kRate, flags::kDeviceOffline));
    // The tone lasts 3 s and only 2.5 s are rendered, so its end cannot bring in a step of its
    // own.
    const Handle h = streamOf(engine, sine(440.0, 3.0, kRate, 2, 0.5f), 0);
    ASSERT_TRUE(engine.channelPlay(h, false));
    std::vector<float> heard(frames(2.5) * 2);
    // The start time only chooses the place in the buffer; the engine simply renders what comes
    // next. Calls must therefore follow on from each other without gaps. An assertion in here
    // leaves the lambda, not the test.
    const auto render = [&](double from, double to) {
        ASSERT_TRUE(engine.render(heard.data() + frames(from) * 2, frames(to) - frames(from)));
    };
    render(0.0, 0.5);
    const FxHandle fx = engine.channelSetFX(h, c.type, 0);
    ASSERT_TRUE(fx);
    // Nothing is rendered between creating the effect and setting it, so it is first heard with
    // these parameters.
    c.set(engine, fx);
    render(0.5, 1.5);
    ASSERT_TRUE(engine.channelRemoveFX(h, fx));
    render(1.5, 2.5);
    // A click is a step out of proportion to the signal around it: in every 10 ms, the largest
    // step against the peak there may not exceed what the dry tone shows (each effect keeps
    // the tone a tone, whose steps scale with its level).
    const auto stepPerPeak = [&](std::size_t from, std::size_t to) {
        // The peak is turned from decibels back into an amplitude, and the louder channel counts.
        // Dividing by it lets a quieter or louder tone pass, as long as its shape is kept.
        return largestStep(heard, 2, from, to) /
               static_cast<float>(std::pow(
                   10.0, std::max(peakDb(heard, 2, 0, from, to), peakDb(heard, 2, 1, from, to)) / 20.0));
    };
    // The first 0.1 s is left out so that the start of playback does not count. A 440 Hz tone
    // steps by at most 2 pi 440 / 44100, about 0.063 of its peak, so the limit below is near
    // 0.069.
    const float own = stepPerPeak(frames(0.1), frames(0.5));
    // Each window is 441 frames, more than four periods of the tone, so it holds a true peak. The
    // 200 windows cover both switches and everything after them.
    for (std::size_t from = frames(0.5); from < frames(2.5); from += frames(0.01))
        ASSERT_LE(stepPerPeak(from, from + frames(0.01)), own * 1.1f)
            << c.name << " at " << static_cast<double>(from) / kRate << " s";
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EngineEffectSwitch,
    testing::Values(SwitchCase{"reverb", FxType::Reverb,
                               [](Engine& e, FxHandle fx) {
                                   e.fxSetParameters(fx, ReverbParams{0.0f, 0.0f, 800.0f, 0.5f});
                               }},
                    SwitchCase{
                        "compressor", FxType::Compressor,
                        [](Engine& e, FxHandle fx) {
                            // The tone peaks at about -6 dBFS, 9 dB over the threshold of -15, so
                            // the compressor really does change the level in this case.
                            e.fxSetParameters(fx, CompressorParams{0.0f, -15.0f, 3.0f, 10.0f, 200.0f, -1});
                        }},
                    SwitchCase{"peaking band", FxType::PeakingEq,
                               [](Engine& e, FxHandle fx) {
                                   // The band sits on the tone itself, where it changes the level
                                   // most: 6 dB takes the peak from 0.5 to about 1.0.
                                   e.fxSetParameters(fx, PeakingBand{0, 1.0f, 1.0f, 440.0f, 6.0f, -1});
                               }},
                    SwitchCase{"volume", FxType::Volume,
                               [](Engine& e, FxHandle fx) {
                                   // A time of zero asks for the new level at once, and even then
                                   // the change must not be heard as a step.
                                   e.fxSetParameters(fx, VolumeParams{0.3f, 0.0f});
                               }},
                    SwitchCase{"pitch shift", FxType::PitchShift,
                               [](Engine& e, FxHandle fx) {
                                   e.fxSetParameters(fx, PitchShiftParams{0.0f, -0.32f, 2048, 16, -1});
                               }}),
    [](const testing::TestParamInfo<SwitchCase>& param) {
        // GoogleTest allows only letters, digits and underscores in these names, so "peaking band"
        // becomes "peaking_band".
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
