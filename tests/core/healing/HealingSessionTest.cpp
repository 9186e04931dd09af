// The listening period is driven tick by tick here, as the window's timers would drive it,
// so the 20- and 30-minute periods run in microseconds.

#include "core/healing/HealingSession.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using sonavel::core::HealingSession;

// Runs one second of both one-second timers; returns true when the period ended.
bool oneSecond(HealingSession& s) {
    const bool ended = s.tmrDurTick();
    s.tmrDigitTick();
    return ended;
}

struct OptionChange {
    int afterSeconds;
    int option;
};

struct PeriodCase {
    const char* name;
    std::vector<OptionChange> changes; // applied in order, once the given seconds have passed
    int expectedEndSecond;
};

// Seconds after the start at which the period ends (0 if it did not end within an hour).
int runUntilEnd(HealingSession& s, const std::vector<OptionChange>& changes) {
    std::size_t next = 0;
    for (int second = 1; second <= 3600; ++second) {
        while (next < changes.size() && changes[next].afterSeconds == second - 1) {
            s.optTime(changes[next++].option);
        }
        if (oneSecond(s)) {
            return second;
        }
    }
    return 0;
}

TEST(HealingSession, PeriodEndsWhenElapsedReachesTheDuration) {
    const std::vector<PeriodCase> cases = {
        {"twenty minutes by default", {}, 1200},
        {"thirty minutes chosen before the start", {{0, 1}}, 1800},
        {"thirty chosen again at 25 minutes runs on to 30", {{0, 1}, {1500, 1}}, 1800},
        {"thirty chosen at 19 minutes extends the period", {{1140, 1}}, 1800},
        {"twenty chosen at 25 minutes ends at the next tick", {{0, 1}, {1500, 0}}, 1501},
        {"twenty chosen exactly at 20 minutes ends at the next tick", {{0, 1}, {1200, 0}}, 1201},
    };
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(c.name);
        HealingSession s;
        for (const OptionChange& ch : c.changes) {
            if (ch.afterSeconds == 0) {
                s.optTime(ch.option);
            }
        }
        ASSERT_TRUE(s.start(0));
        std::vector<OptionChange> later;
        for (const OptionChange& ch : c.changes) {
            if (ch.afterSeconds > 0) {
                later.push_back(ch);
            }
        }
        EXPECT_EQ(runUntilEnd(s, later), c.expectedEndSecond);
        EXPECT_FALSE(s.playing());
    }
}

TEST(HealingSession, NaturalEndClearsTheDisplayAndReturnsToTwentyMinutes) {
    HealingSession s;
    s.optTime(1);
    s.start(1);
    for (int i = 0; i < 1799; ++i) {
        ASSERT_FALSE(oneSecond(s)) << i;
        s.timer3Tick();
    }
    EXPECT_EQ(s.minutesText(), "29");
    EXPECT_EQ(s.secondsText(), "59");
    EXPECT_TRUE(s.tmrDurTick()); // the 1800th tick: the stream must go
    EXPECT_EQ(s.minutesText(), "0");
    EXPECT_EQ(s.secondsText(), "0");
    EXPECT_FALSE(s.labelsVisible());
    EXPECT_FALSE(s.noteVisible(0));
    EXPECT_FALSE(s.noteVisible(1));
    EXPECT_FALSE(s.tmrDurOn());
    EXPECT_FALSE(s.tmrDigitOn());
    EXPECT_FALSE(s.timer3On());
    EXPECT_EQ(s.healingDuration(), HealingSession::kShortPeriod);
    EXPECT_EQ(s.selectedOption(), 0);
    EXPECT_EQ(s.healingElapsed(), 0);
    EXPECT_EQ(s.elapsedMinutes(), 0);
    // The timers are off: late ticks change nothing and never ask to free the stream twice.
    EXPECT_FALSE(s.tmrDurTick());
    s.tmrDigitTick();
    s.timer3Tick();
    EXPECT_EQ(s.minutesText(), "0");
    EXPECT_FALSE(s.noteVisible(1));
}

TEST(HealingSession, StopAfterFiveMinutesThenStartGivesAFullNewPeriod) {
    HealingSession s;
    s.optTime(1);
    s.start(0);
    for (int i = 0; i < 300; ++i) {
        oneSecond(s);
    }
    s.stop();
    EXPECT_FALSE(s.playing());
    EXPECT_EQ(s.minutesText(), "00");
    EXPECT_EQ(s.secondsText(), "00");
    EXPECT_FALSE(s.labelsVisible());
    EXPECT_FALSE(s.noteVisible(0));
    EXPECT_FALSE(s.tmrDigitOn());
    EXPECT_FALSE(s.timer3On());
    EXPECT_EQ(s.selectedOption(), 0); // back to " 20 Min" although " 30 Min" was chosen
    EXPECT_EQ(s.healingElapsed(), 0);

    s.start(0);
    EXPECT_EQ(runUntilEnd(s, {}), HealingSession::kShortPeriod);
}

TEST(HealingSession, DisplayCountsUpInTwoDigitsWithUnlimitedMinutes) {
    struct Case {
        int seconds;
        const char* minutes;
        const char* secs;
    };
    const Case cases[] = {
        {0, "00", "00"},  {9, "00", "09"},    {59, "00", "59"},   {60, "01", "00"},
        {61, "01", "01"}, {1199, "19", "59"}, {3600, "60", "00"}, {6005, "100", "05"},
    };
    for (const Case& c : cases) {
        HealingSession s;
        s.start(0);
        for (int i = 0; i < c.seconds; ++i) {
            s.tmrDigitTick(); // the display alone: the period timer is not driven here
        }
        EXPECT_EQ(s.minutesText(), c.minutes) << c.seconds;
        EXPECT_EQ(s.secondsText(), c.secs) << c.seconds;
        EXPECT_TRUE(s.labelsVisible());
    }
}

TEST(HealingSession, SecondSoundRestartsTheDisplayAndMovesTheNote) {
    HealingSession s;
    s.start(0);
    for (int i = 0; i < 125; ++i) {
        oneSecond(s);
    }
    s.timer3Tick(); // note of the 432 Hz sound hidden
    s.timer3Tick(); // and shown again
    ASSERT_TRUE(s.noteVisible(0));
    ASSERT_EQ(s.minutesText(), "02");

    ASSERT_TRUE(s.start(1));
    EXPECT_EQ(s.minutesText(), "00");
    EXPECT_EQ(s.secondsText(), "00");
    EXPECT_EQ(s.soundIndex(), 1);
    EXPECT_TRUE(s.noteVisible(1));
    EXPECT_FALSE(s.noteVisible(0));
    EXPECT_EQ(s.healingElapsed(), 0);

    // A fresh period for the new sound.
    EXPECT_EQ(runUntilEnd(s, {}), HealingSession::kShortPeriod);
}

TEST(HealingSession, NoteBlinksInFourHundredMillisecondPhases) {
    HealingSession s;
    s.start(1);
    // Visibility of the 528 Hz note after each Timer3 tick; the 432 Hz note never shows.
    const bool expected[] = {false, true, false, true, false, true};
    EXPECT_TRUE(s.noteVisible(1));
    for (bool visible : expected) {
        s.timer3Tick();
        EXPECT_EQ(s.noteVisible(1), visible);
        EXPECT_FALSE(s.noteVisible(0));
    }
}

TEST(HealingSession, StoppingTheBlinkFreezesTheNoteWhileThePeriodRuns) {
    HealingSession s;
    s.start(0);
    s.timer3Tick(); // hidden
    s.stopTimer3();
    for (int i = 0; i < 5; ++i) {
        s.timer3Tick();
        EXPECT_FALSE(s.noteVisible(0));
    }
    EXPECT_TRUE(s.playing());
    EXPECT_EQ(runUntilEnd(s, {}), HealingSession::kShortPeriod);
}

TEST(HealingSession, IdleTicksAndBadIndicesChangeNothing) {
    HealingSession s;
    EXPECT_FALSE(s.tmrDurTick());
    s.tmrDigitTick();
    s.timer3Tick();
    EXPECT_EQ(s.minutesText(), "00");
    EXPECT_FALSE(s.labelsVisible());
    EXPECT_FALSE(s.noteVisible(0));

    for (int bad : {-1, 2, 99}) {
        EXPECT_FALSE(s.start(bad));
        s.optTime(bad);
        EXPECT_FALSE(s.noteVisible(bad));
    }
    EXPECT_FALSE(s.playing());
    EXPECT_EQ(s.healingDuration(), HealingSession::kShortPeriod);
}

TEST(HealingSession, SliderValueMapsToVolume) {
    struct Case {
        int slider;
        float volume;
    };
    const Case cases[] = {{0, 1.0f}, {50, 0.5f}, {75, 0.25f}, {100, 0.0f}, {-10, 1.0f}, {250, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(HealingSession::volumeForSlider(c.slider), c.volume) << c.slider;
    }
}

TEST(HealingSession, SoundFileNames) {
    EXPECT_EQ(HealingSession::soundFileName(0), "432.wav");
    EXPECT_EQ(HealingSession::soundFileName(1), "528.wav");
    EXPECT_EQ(HealingSession::soundFileName(2), "");
    EXPECT_EQ(HealingSession::soundFileName(-1), "");
}

} // namespace
