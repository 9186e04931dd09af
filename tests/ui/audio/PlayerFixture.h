#pragma once
// Window fixture for the player tests: generated songs in a temporary folder, loading one
// through the scripted open dialog, pressing the player's buttons and waiting (with the
// event loop running, so the window's timers tick) until a condition holds.

#include "support/AudioFixtures.h"
#include "support/TempDir.h"
#include "ui/support/WindowTest.h"

#include <QAbstractButton>
#include <QLabel>

#include <functional>
#include <string>

namespace sonavel::uitest {

class PlayerFixture : public WindowTest {
protected:
    void SetUp() override;

    // A sine of `hz` (0 = silence) or a constant `dc` level, written as a 16-bit WAV.
    std::string sineSong(const std::string& name, double hz, double seconds, int channels = 2,
                         int rate = 44100);
    std::string constantSong(const std::string& name, float level, double seconds, int channels);

    // Loads `path` through LOAD FILE (the dialog answers it).
    void load(const std::string& path);
    bool press(const char* button); // false when the button is disabled
    bool enabled(const char* control) { return window().control(control)->isEnabled(); }
    QString text(const char* label) { return window().control<QLabel>(label)->text(); }
    void pressKey(int key);

    // Runs the event loop until `done` or `timeoutMs` (generous: no speed is asserted).
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
    void runFor(int ms);

    // Frequency of channel 0 of the latest played output, from its zero crossings.
    double playedFrequency(int frames = 16384);

    testsupport::TempDir songs;
};

} // namespace sonavel::uitest
