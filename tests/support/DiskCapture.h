#pragma once
// A microphone for tests: SDL's "disk" audio driver reads its capture input from a file of
// raw samples (32-bit floats, stereo, 44100 Hz: the format the engine opens the recording
// device with), so a test can sing a known signal. While a DiskCapture lives, SDL_AUDIODRIVER
// names the disk driver, SDL_DISKAUDIOFILEIN the input file and SDL_DISKAUDIOFILE a file in
// the same folder for anything played; the previous values come back when it goes.
// Set it up before the engine opens its devices.

#include "support/AudioFixtures.h"

#include <map>
#include <optional>
#include <string>

namespace sonavel::testsupport {

class DiskCapture {
public:
    // `folder` receives the input file; `signal` must be stereo at 44100 Hz. `delayMs` is the
    // driver's pause per captured block (-1: its own real-time pace).
    DiskCapture(const std::string& folder, const Signal& signal, int delayMs = -1);
    ~DiskCapture();
    DiskCapture(const DiskCapture&) = delete;
    DiskCapture& operator=(const DiskCapture&) = delete;

    const std::string& inputPath() const { return m_input; }

private:
    void set(const char* name, const std::string& value);

    std::string m_input;
    std::map<std::string, std::optional<std::string>> m_saved;
};

} // namespace sonavel::testsupport
