/*
 * Writes test songs into a temporary folder and works the player window through the scripted
 * dialog, button clicks and key events. Clicks and keys are handled before the call returns, while
 * whatever depends on a timer needs waitUntil or runFor, which keep the event loop running. SetUp
 * must come first, since the other window helpers need the started shell.
 */
#include "ui/audio/PlayerFixture.h"

#include <QApplication>
#include <QKeyEvent>

#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace sonavel::uitest {

void PlayerFixture::SetUp() {
    WindowTest::SetUp();
    ASSERT_TRUE(startShell());
}

std::string PlayerFixture::sineSong(const std::string& name, double hz, double seconds, int channels,
                                    int rate) {
    testsupport::Signal s;
    s.rate = rate;
    s.channels = channels;
    const auto frames = static_cast<std::size_t>(seconds * rate);
    s.samples.resize(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v =
            static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / rate));
        // All channels get the same value, so a stereo song is centred and its channels cancel
        // when subtracted. The volume tests rely on the peak of 0.5.
        for (int c = 0; c < channels; ++c)
            s.samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
    }
    const std::string path = songs.file(name);
    EXPECT_TRUE(testsupport::writeWav(path, s));
    return path;
}

std::string PlayerFixture::constantSong(const std::string& name, float level, double seconds, int channels) {
    testsupport::Signal s;
    s.channels = channels;
    s.samples.assign(static_cast<std::size_t>(seconds * s.rate) * static_cast<std::size_t>(channels), level);
    const std::string path = songs.file(name);
    // Float samples keep the level from being rounded to integer steps.
    EXPECT_TRUE(testsupport::writeWav(path, s, testsupport::WavSamples::Float32));
    return path;
}

void PlayerFixture::load(const std::string& path) {
    // The answer is queued before the click, because the dialog asks for it during the click.
    dialogs.files.push_back(QString::fromStdString(path));
    ASSERT_TRUE(press("CmdCarica"));
    ASSERT_EQ(songRecord().CurrentSongPath, path);
}

bool PlayerFixture::press(const char* button) {
    auto* b = window().control<QAbstractButton>(button);
    // click() does nothing on a disabled button, so this is reported as false instead of passing
    // unnoticed.
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

void PlayerFixture::pressKey(int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&window(), &event);
}

bool PlayerFixture::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void PlayerFixture::runFor(int ms) {
    // The condition stays false, so the full time passes and the result carries no news.
    waitUntil([] { return false; }, ms);
}

double PlayerFixture::playedFrequency(int frames) {
    engine::ChannelInfo info;
    if (!shell().engine().channelGetInfo(songRecord().PlaybackHandle, info) || info.chans == 0)
        return 0.0;
    std::vector<float> data(static_cast<std::size_t>(frames) * info.chans);
    const std::int64_t got = shell().engine().channelGetDataFloat(songRecord().PlaybackHandle, data.data(),
                                                                  static_cast<std::uint32_t>(data.size()));
    if (got <= 0)
        return 0.0;
    // The count returned covers all channels: 32768 floats of stereo are 16384 frames.
    return testsupport::zeroCrossingHz(data, 0, static_cast<std::size_t>(got) / info.chans, info.freq,
                                       info.chans);
}

} // namespace sonavel::uitest
