/*
 * Checks that one call gives both the window's pitch result and the finer reading, with neither
 * disturbing the other. The tests put a file in a temporary directory, or name one that is not
 * there, and pass its path to measurePitchWithPrecise. In the result, pitch carries the status and
 * the error, and precise is empty when there is no reading.
 */
#include "core/tuning/PreciseReferencePitch.h"

#include "TuningSignals.h"
#include "engine/Engine.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace sonavel::core {
namespace {

using namespace tuningtest;
using testsupport::TempDir;

testsupport::Signal asFixture(const TestSignal& signal) {
    return testsupport::Signal{signal.rate, signal.channels, signal.samples};
}

class PreciseReferencePitchFiles : public ::testing::Test {
protected:
    // Declared before the engine, so it is destroyed after it and the directory outlasts anything
    // the engine holds.
    TempDir m_dir;
    engine::Engine m_engine;
};

// One decoding feeds both: the window's measurement is exactly what it is alone.
TEST_F(PreciseReferencePitchFiles, GivesTheWindowsMeasurementUnchangedAndThePreciseReading) {
    struct Case {
        double a4;
        int rate;
        int channels;
    };
    for (const Case c : {Case{438.7, 44100, 2}, Case{432.0, 48000, 1}, Case{445.25, 44100, 1}}) {
        ToneOptions options;
        options.rate = c.rate;
        options.channels = c.channels;
        options.seconds = 6.0;
        const std::string path = m_dir.file("song.wav");
        ASSERT_TRUE(testsupport::writeWav(path,
                                          asFixture(harmonicNotes(c.a4, {-24, -17, -8, 0, 3, 7}, options)),
                                          testsupport::WavSamples::Float32));
        // The plain measurement of the same file on the same engine is the yardstick: the results
        // below must be equal exactly, not nearly.
        const PitchResult alone = GetPitch(m_engine, path);
        const PitchWithPrecise both = measurePitchWithPrecise(m_engine, path);
        ASSERT_TRUE(both.pitch.ok()) << both.pitch.message();
        EXPECT_EQ(both.pitch.bestReference(), alone.bestReference());
        EXPECT_EQ(both.pitch.blocksRead(), alone.blocksRead());
        EXPECT_EQ(both.pitch.caption(), alone.caption());
        ASSERT_TRUE(both.precise.has_value()) << c.a4;
        // The three tunings lie at about -5.1, -31.8 and +20.5 cents from 440, and 0.1 cent is
        // some 0.025 Hz there.
        EXPECT_LE(circularCents(both.precise->centsFrom440, foldedCentsFrom440(c.a4)), 0.1)
            << both.precise->a4;
    }
}

TEST_F(PreciseReferencePitchFiles, SilenceMeasures440ButGivesNoPreciseReading) {
    const std::string path = m_dir.file("silence.wav");
    ASSERT_TRUE(testsupport::writeWav(path, testsupport::silence(3.0, 44100, 2)));
    const PitchWithPrecise both = measurePitchWithPrecise(m_engine, path);
    ASSERT_TRUE(both.pitch.ok());
    EXPECT_EQ(both.pitch.caption(), "440");
    // The missing reading is what tells silence from music that really measures 440, since status
    // and caption can be the same for both.
    EXPECT_FALSE(both.precise.has_value());
}

TEST_F(PreciseReferencePitchFiles, AFailedMeasurementKeepsItsErrorAndHasNoReading) {
    const std::string missing = m_dir.file("gone.wav");
    const PitchWithPrecise both = measurePitchWithPrecise(m_engine, missing);
    EXPECT_FALSE(both.pitch.ok());
    EXPECT_EQ(both.pitch.errorNumber(), kPitchErrorFileNotFound);
    EXPECT_EQ(both.pitch.message(), "Source audio file was not found. " + missing);
    EXPECT_FALSE(both.precise.has_value());

    const std::string garbage = m_dir.file("noise.mp3");
    // This file exists but holds only random bytes, so the error is the stream one and not the one
    // for a missing file.
    testsupport::writeBytes(garbage, testsupport::randomBytes(5000, 3));
    const PitchWithPrecise bad = measurePitchWithPrecise(m_engine, garbage);
    EXPECT_FALSE(bad.pitch.ok());
    EXPECT_EQ(bad.pitch.errorNumber(), kPitchErrorStreamCreate);
    EXPECT_FALSE(bad.precise.has_value());
}

} // namespace
} // namespace sonavel::core
