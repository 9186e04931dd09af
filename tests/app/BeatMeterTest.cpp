// The beat meter: a reading of a song's opening, periodic readings of the stretch just heard,
// and results of cancelled requests that never arrive.
#include "app/BeatMeter.h"
#include "app/CoreApplication.h"
#include "support/AudioFixtures.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <vector>

namespace sonavel::app {
namespace {

class BeatMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureCoreApplication();
        QObject::connect(&meter, &BeatMeter::measured, [this](float bpm) { readings.push_back(bpm); });
    }

    std::string clicks(double bpm, double seconds, const std::string& name = "clicks.wav") {
        const std::string path = songs.file(name);
        EXPECT_TRUE(testsupport::writeWav(path, testsupport::clickTrack(bpm, seconds)));
        return path;
    }

    testsupport::TempDir songs;
    BeatMeter meter;
    std::vector<float> readings;
};

TEST_F(BeatMeterTest, SongOpeningIsMeasuredOffTheCallersThread) {
    meter.measureSong(clicks(128.0, 32.0));
    EXPECT_TRUE(readings.empty()) << "the result arrives through the event loop";
    runEventsUntil([this] { return !readings.empty(); }, 20000);
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_NEAR(readings[0], 128.0, 1.0);
    EXPECT_FLOAT_EQ(meter.lastBpm(), readings[0]);
}

TEST_F(BeatMeterTest, PeriodicReadingsFollowThePositionUntilStopped) {
    const std::string path = clicks(100.0, 40.0);
    std::vector<double> asked;
    meter.startPeriodic(path, 1.0, [&] {
        asked.push_back(30.0);
        return 30.0;
    });
    EXPECT_TRUE(meter.periodicRunning());
    runEventsUntil([this] { return readings.size() >= 2; }, 20000);
    meter.stopPeriodic();
    ASSERT_GE(readings.size(), 2u);
    for (float bpm : readings)
        EXPECT_NEAR(bpm, 100.0, 1.0);
    EXPECT_FALSE(meter.periodicRunning());
}

TEST_F(BeatMeterTest, CancelledAndUnreadableSongsReportNothing) {
    meter.measureSong(clicks(120.0, 32.0, "cancelled.wav"));
    meter.cancel();
    meter.measureSong(songs.file("missing.mp3"));
    meter.startPeriodic(songs.file("cancelled.wav"), 0.0, [] { return 20.0; });
    EXPECT_FALSE(meter.periodicRunning()) << "a period of 0 s starts nothing";
    // Requests run in order: once a reading of a later request arrives, the cancelled one and
    // the missing file have been handled, and neither may have reported.
    meter.startPeriodic(clicks(90.0, 32.0, "later.wav"), 1.0, [] { return 30.0; });
    ASSERT_TRUE(runEventsUntil([this] { return !readings.empty(); }, 30000));
    meter.stopPeriodic();
    for (float bpm : readings)
        EXPECT_NEAR(bpm, 90.0, 1.0) << "only the later song reports";
}

} // namespace
} // namespace sonavel::app
