// The pitch-shift effect on decoding channels: the pitch moves, length and timing stay.
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace sonavel::engine;
using sonavel::testsupport::generated;
using sonavel::testsupport::largestLeftStep;
using sonavel::testsupport::measurePeakHz;
using sonavel::testsupport::sine;
using sonavel::testsupport::TempDir;
using sonavel::testsupport::WavSamples;
using sonavel::testsupport::writeWav;

namespace {

// For float channels only: channelGetData counts bytes, so the request is 5000 x 4 = 20000 and the
// result is divided by 4 to get samples. An error ends the loop just like the end does, so callers
// check the size.
std::vector<float> decodeFloats(Engine& engine, Handle h) {
    std::vector<float> all;
    std::vector<float> buf(5000);
    for (;;) {
        const auto got = engine.channelGetData(h, buf.data(), static_cast<std::uint32_t>(buf.size() * 4));
        if (got <= 0)
            break;
        all.insert(all.end(), buf.begin(), buf.begin() + got / 4);
    }
    return all;
}

// The effect is set before anything is read, so the shift applies from the start of the stream.
// Reading the parameters back checks that the value is stored unchanged and that the default
// fftSize survives a call that only meant to set the semitones.
Handle shiftedStream(Engine& engine, const std::string& path, std::uint32_t format, float semitones) {
    const Handle h = engine.streamCreateFile(path, flags::kDecode | format);
    const FxHandle fx = engine.channelSetFX(h, FxType::PitchShift, 0);
    PitchShiftParams params;
    params.semitones = semitones;
    EXPECT_TRUE(engine.fxSetParameters(fx, params));
    PitchShiftParams back;
    EXPECT_TRUE(engine.fxGetParameters(fx, back));
    EXPECT_EQ(back.semitones, semitones);
    EXPECT_EQ(back.fftSize, 2048);
    return h;
}

// `from` and `frames` count stereo frames, not floats. Nothing is clamped, so the caller must make
// sure that (from + frames) x 2 floats exist.
std::vector<float> leftChannel(const std::vector<float>& stereo, std::size_t from, std::size_t frames) {
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i)
        mono[i] = stereo[(from + i) * 2];
    return mono;
}

} // namespace

TEST(EnginePitchShift, ToneMovesByTheSemitonesAndKeepsItsLength) {
    const TempDir dir;
    const auto path = dir.file("a440.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 6.0, 44100, 2)));
    Engine engine;
    for (const std::uint32_t format : {flags::kFloat, 0u}) {
        const Handle plain = engine.streamCreateFile(path, flags::kDecode | format);
        const Handle shifted = shiftedStream(engine, path, format, -0.32f);
        // The effect must not change the stated length, and the decoded size checked further down
        // has to agree with it.
        EXPECT_EQ(engine.channelGetLength(shifted), engine.channelGetLength(plain));
        if (format == 0u) {
            // 16-bit: only the total byte count matters here.
            std::vector<unsigned char> buf(20000);
            std::int64_t total = 0;
            for (std::int64_t got; (got = engine.channelGetData(shifted, buf.data(), 20000)) > 0;)
                total += got;
            EXPECT_EQ(total, engine.channelGetLength(plain));
            continue;
        }
        const auto out = decodeFloats(engine, shifted);
        // 6 s of float stereo are 264600 frames of 8 bytes, 2116800 bytes in all. A shifter that
        // kept back its last window would come out short here.
        ASSERT_EQ(static_cast<std::int64_t>(out.size() * 4), engine.channelGetLength(plain));
        // Measures seconds 1 to 5, clear of the start and the end. The long window is what makes a
        // tolerance of 0.05 Hz meaningful.
        const double hz = measurePeakHz(leftChannel(out, 44100, 4 * 44100), 44100.0, 432.0);
        EXPECT_NEAR(hz, 440.0 * std::pow(2.0, -0.32 / 12.0), 0.05); // 431.94 Hz
    }
}

TEST(EnginePitchShift, ClickStaysInPlace) {
    const TempDir dir;
    // A soft 300 Hz bed with a loud short burst at 1.5 s.
    const std::int64_t clickAt = 66150;
    const auto path = dir.file("click.wav");
    // The burst flips between +0.9 and -0.9 for 40 frames, about 0.9 ms. The bed peaks at 0.05, so
    // only the burst can cross the 0.3 threshold used below.
    const auto click = generated(44100, 2, 3 * 44100, [&](std::int64_t n, int) {
        const float bed = 0.05f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 300.0 * n / 44100.0));
        const bool burst = n >= clickAt && n < clickAt + 40;
        return burst ? ((n % 2) ? -0.9f : 0.9f) : bed;
    });
    ASSERT_TRUE(writeWav(path, click, WavSamples::Float32));
    Engine engine;
    // A small shift down, a small one up and a large one down, since the timing must not depend on
    // direction or amount.
    for (const float semitones : {-0.32f, 0.16f, -2.0f}) {
        const Handle h = shiftedStream(engine, path, flags::kFloat, semitones);
        const auto out = decodeFloats(engine, h);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(3 * 44100 * 2));
        // Stays -1 if the burst was smeared below the threshold; the difference is then about
        // -1500 ms and the check fails.
        std::int64_t first = -1;
        for (std::size_t i = 0; i < out.size() / 2; ++i)
            if (std::fabs(out[i * 2]) > 0.3f) {
                first = static_cast<std::int64_t>(i);
                break;
            }
        // 44.1 frames make 1 ms, so 5 ms is about 220 frames. An uncompensated delay of one
        // 2048-frame window would show as 46 ms.
        EXPECT_NEAR(static_cast<double>(first - clickAt) / 44.1, 0.0, 5.0) << "ms off at " << semitones;
        engine.channelFree(h);
    }
}

TEST(EnginePitchShift, NeutralEffectPassesSamplesThrough) {
    const TempDir dir;
    const auto path = dir.file("a440.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 0.5, 44100, 2)));
    Engine engine;
    const Handle plain = engine.streamCreateFile(path, flags::kDecode | flags::kFloat);
    const Handle neutral = shiftedStream(engine, path, flags::kFloat, 0.0f);
    // Exact equality, not closeness: at 0 semitones the effect is attached but may not alter a
    // single bit, nor the length.
    EXPECT_EQ(decodeFloats(engine, neutral), decodeFloats(engine, plain));
}

TEST(EnginePitchShift, RejectsOutOfRangeParameters) {
    Engine engine;
    const Handle h = engine.streamCreate(44100, 2, flags::kDecode | flags::kFloat, {});
    const FxHandle fx = engine.channelSetFX(h, FxType::PitchShift, 0);
    ASSERT_TRUE(fx);
    // NAN needs its own case because it compares false with everything, so a plain "below minimum
    // or above maximum" test would let it pass.
    for (const float bad : {NAN, INFINITY, 61.0f, -100.0f}) {
        PitchShiftParams params;
        params.semitones = bad;
        EXPECT_FALSE(engine.fxSetParameters(fx, params));
        EXPECT_EQ(engine.errorGetCode(), ErrorCode::IllegalParam);
    }
    EXPECT_TRUE(engine.channelRemoveFX(h, fx));
    // These parameters are valid, so the refusal can only come from the removed handle, and the
    // error has to be Handle instead of IllegalParam.
    EXPECT_FALSE(engine.fxSetParameters(fx, PitchShiftParams{}));
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
}

TEST(EnginePitchShift, ChangeTakesEffectQuicklyWithoutAClick) {
    const TempDir dir;
    const auto path = dir.file("a440.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 2.0, 44100, 2), WavSamples::Float32));
    Engine engine;
    struct Case {
        float from;
        float to;
    };
    // A wide and a narrow change between two shifts, then one into and one out of the neutral
    // setting. Each goes upwards, so the step limit worked out from the target pitch also covers
    // the slower tone before the change.
    for (const Case c : {Case{-0.32f, 12.0f}, Case{-0.32f, 0.16f}, Case{-0.32f, 0.0f}, Case{0.0f, 12.0f}}) {
        const Handle h = engine.streamCreateFile(path, flags::kDecode | flags::kFloat);
        const FxHandle effect = engine.channelSetFX(h, FxType::PitchShift, 0);
        PitchShiftParams params;
        params.semitones = c.from;
        ASSERT_TRUE(engine.fxSetParameters(effect, params));
        // Change at a frame that is no whole number of cycles, so a jump in time would show.
        const std::size_t at = 40123;
        std::vector<float> out(at * 2);
        // Reads exactly `at` frames of 8 bytes, which puts the change at a known frame. 40123
        // frames hold about 400.32 cycles of 440 Hz.
        ASSERT_EQ(engine.channelGetData(h, out.data(), static_cast<std::uint32_t>(at * 2 * 4)),
                  static_cast<std::int64_t>(at * 2 * 4));
        params.semitones = c.to;
        ASSERT_TRUE(engine.fxSetParameters(effect, params));
        const auto rest = decodeFloats(engine, h);
        out.insert(out.end(), rest.begin(), rest.end());
        // Both parts together must make the full 2 s, so the change neither drops nor repeats a
        // frame.
        ASSERT_EQ(out.size(), 2u * 88200);
        const double target = 440.0 * std::pow(2.0, c.to / 12.0);
        // Within 100 ms of the change the new pitch is there.
        const double hz = measurePeakHz(leftChannel(out, at + 4410, 8820), 44100.0, target);
        // 5 Hz is tight enough to catch the old pitch: the closest pair, 431.94 and 440 Hz, lies 8
        // Hz apart.
        EXPECT_NEAR(hz, target, 5.0) << c.from << " -> " << c.to;
        // A clean sine never steps by more than 2 pi f A / rate per sample: a click would.
        const float limit =
            1.5f * static_cast<float>(2.0 * 3.14159265358979 * target * 0.5 / 44100.0) + 0.01f;
        // The window runs from 100 ms before the change to 500 ms after it. For 880 Hz the
        // steepest step is about 0.063, which puts the limit near 0.104.
        const float biggestStep = largestLeftStep(out, at - 4410, at + 22050);
        EXPECT_LT(biggestStep, limit) << "click at the change " << c.from << " -> " << c.to;
        engine.channelFree(h);
    }
}

TEST(EnginePitchShift, EffectAddedMidStreamFadesIn) {
    const TempDir dir;
    const auto path = dir.file("a440.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 1.5, 44100, 2), WavSamples::Float32));
    Engine engine;
    const Handle h = engine.streamCreateFile(path, flags::kDecode | flags::kFloat);
    // About 299.43 cycles of 440 Hz, so the effect comes in part-way through a cycle and a jump in
    // time would be heard as a step.
    const std::size_t at = 30011;
    std::vector<float> out(at * 2);
    ASSERT_EQ(engine.channelGetData(h, out.data(), static_cast<std::uint32_t>(at * 8)),
              static_cast<std::int64_t>(at * 8));
    // As the reference buttons do while a song plays: a new effect, then its parameters.
    PitchShiftParams params;
    params.semitones = -0.32f;
    // Nothing is read between adding the effect and setting it, so the stream goes from the
    // untouched signal to the shifted one in a single change.
    ASSERT_TRUE(engine.fxSetParameters(engine.channelSetFX(h, FxType::PitchShift, 0), params));
    const auto rest = decodeFloats(engine, h);
    out.insert(out.end(), rest.begin(), rest.end());
    ASSERT_EQ(out.size(), 2u * 66150);
    const float biggestStep = largestLeftStep(out, at - 4410, at + 22050);
    EXPECT_LT(biggestStep, 0.045f) << "the sine steps by at most 0.031 per sample";
}

TEST(EnginePitchShift, RemovedEffectFadesBackToTheDrySignal) {
    const TempDir dir;
    const auto path = dir.file("a440.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 1.5, 44100, 2), WavSamples::Float32));
    Engine engine;
    const Handle plain = engine.streamCreateFile(path, flags::kDecode | flags::kFloat);
    // The same file without any effect, kept as the reference for the last comparison.
    const auto dry = decodeFloats(engine, plain);
    const Handle h = engine.streamCreateFile(path, flags::kDecode | flags::kFloat);
    const FxHandle effect = engine.channelSetFX(h, FxType::PitchShift, 0);
    PitchShiftParams params;
    params.semitones = -0.32f;
    ASSERT_TRUE(engine.fxSetParameters(effect, params));
    const std::size_t at = 30011;
    std::vector<float> out(at * 2);
    ASSERT_EQ(engine.channelGetData(h, out.data(), static_cast<std::uint32_t>(at * 8)),
              static_cast<std::int64_t>(at * 8));
    // Removal has two sides: the handle becomes invalid immediately, while the sound still fades
    // back over the reads that follow.
    ASSERT_TRUE(engine.channelRemoveFX(h, effect));
    EXPECT_FALSE(engine.fxSetParameters(effect, params)) << "the handle is gone at once";
    EXPECT_EQ(engine.errorGetCode(), ErrorCode::Handle);
    const auto rest = decodeFloats(engine, h);
    out.insert(out.end(), rest.begin(), rest.end());
    // This also guards the comparison at the end: std::equal gets no end for `dry` and reads as
    // many samples from it as `out` has left.
    ASSERT_EQ(out.size(), dry.size()) << "length kept";
    const float biggestStep = largestLeftStep(out, at - 4410, at + 22050);
    EXPECT_LT(biggestStep, 0.045f);
    // Half a second later the signal is the file's own, sample for sample.
    const std::size_t later = (at + 22050) * 2;
    EXPECT_TRUE(std::equal(out.begin() + static_cast<long>(later), out.end(),
                           dry.begin() + static_cast<long>(later)));
}

TEST(EnginePitchShift, ChangesDuringACrossfadeEndAtTheLastOne) {
    const TempDir dir;
    const auto path = dir.file("a440.wav");
    ASSERT_TRUE(writeWav(path, sine(440.0, 1.5, 44100, 2), WavSamples::Float32));
    Engine engine;
    const Handle h = engine.streamCreateFile(path, flags::kDecode | flags::kFloat);
    const FxHandle effect = engine.channelSetFX(h, FxType::PitchShift, 0);
    // These 20000 frames run through the effect at its default settings. The buffer is reused in
    // the loop and its contents are not looked at; only the reads matter, because they move the
    // stream on.
    std::vector<float> out(20000 * 2);
    ASSERT_GT(engine.channelGetData(h, out.data(), 20000 * 8), 0);
    PitchShiftParams params;
    for (const float semitones : {3.0f, -5.0f, 12.0f}) { // one block apart: well within a crossfade
        params.semitones = semitones;
        ASSERT_TRUE(engine.fxSetParameters(effect, params));
        // 1024 frames are about 23 ms, so each new value arrives while the previous change is
        // still fading.
        ASSERT_GT(engine.channelGetData(h, out.data(), 1024 * 8), 0);
    }
    const auto rest = decodeFloats(engine, h);
    // Keeps the unsigned subtraction below from wrapping round. About 43078 frames should be left:
    // 66150 - 20000 - 3 x 1024.
    ASSERT_GT(rest.size(), 2u * 22050);
    // Starts 0.5 s before the end, when the fades are long over, and measures 0.4 s. 12 semitones
    // double 440 to 880 Hz; an effect that ignored changes during a fade would settle near 523 Hz
    // (3 semitones) or 330 Hz (-5).
    EXPECT_NEAR(measurePeakHz(leftChannel(rest, rest.size() / 2 - 22050, 17640), 44100.0, 880.0), 880.0, 2.0);
}
