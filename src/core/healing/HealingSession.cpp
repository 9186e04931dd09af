/*
 * Keeps the state of one listening period, driven entirely by calls from outside: no clock is read
 * here. start() arms three independent timer flags, and each tick method does nothing while its
 * own flag is off. A period ends through endPeriod(), reached either from stop() or from the
 * duration tick that completes it.
 */
#include "core/healing/HealingSession.h"

#include <algorithm>

namespace sonavel::core {

namespace {

// Number format "00": at least two digits, never truncated.
std::string twoDigits(int value) {
    std::string text = std::to_string(value);
    if (text.size() < 2) {
        text.insert(0, 2 - text.size(), '0');
    }
    return text;
}

} // namespace

std::string HealingSession::soundFileName(int index) {
    switch (index) {
    case 0:
        return "432.wav";
    case 1:
        return "528.wav";
    default:
        return {};
    }
}

float HealingSession::volumeForSlider(int sliderValue) {
    const int value = std::clamp(sliderValue, 0, 100);
    // The scale is inverted: slider 25 gives 0.75.
    return static_cast<float>(100 - value) / 100.0f;
}

bool HealingSession::start(int index) {
    // Checked before anything is written, so a refused index leaves a running period untouched.
    if (index < 0 || index >= kSoundCount) {
        return false;
    }
    m_tmrDurOn = true;
    // Only the counters restart; m_healingDuration keeps the length chosen beforehand through
    // optTime().
    m_healingElapsed = 0;
    m_elapsedDisplayCount = 0;
    m_elapsedMinutes = 0;
    m_elapsedSeconds = 0;
    m_minutesText = "00";
    m_secondsText = "00";
    m_tmrDigitOn = true;
    m_timer3On = true;
    m_labelsVisible = true;
    // The note moves to the new sound at once rather than lingering on the old one until
    // the next blink phase, and the blink phase follows the picture that is now shown.
    m_soundIndex = index;
    m_noteVisible.fill(false);
    m_noteVisible[static_cast<std::size_t>(index)] = true;
    m_noteBlinkOn = true;
    return true;
}

void HealingSession::endPeriod(const std::string& labelText) {
    m_tmrDurOn = false;
    m_healingElapsed = 0;
    // The chosen length does not survive the period: the next one is short unless optTime(1) is
    // called again.
    m_healingDuration = kShortPeriod;
    m_elapsedMinutes = 0;
    m_elapsedSeconds = 0;
    m_minutesText = labelText;
    m_secondsText = labelText;
    m_tmrDigitOn = false;
    m_timer3On = false;
    m_labelsVisible = false;
    m_noteVisible.fill(false);
}

void HealingSession::stop() {
    static const std::string kStoppedText = "00";
    endPeriod(kStoppedText);
}

void HealingSession::optTime(int index) {
    if (index == 0) {
        m_healingDuration = kShortPeriod;
    } else if (index == 1) {
        m_healingDuration = kLongPeriod;
    }
}

bool HealingSession::tmrDurTick() {
    if (!m_tmrDurOn) {
        return false;
    }
    ++m_healingElapsed;
    // Compared with the current length, so optTime() takes effect mid-period: switching from 1800
    // to 1200 after 1500 ticks ends the period on the next tick.
    if (m_healingElapsed < m_healingDuration) {
        return false;
    }
    // A period that runs out leaves "0" in both labels, whereas stop() leaves "00".
    static const std::string kEndedText = "0";
    endPeriod(kEndedText);
    return true;
}

void HealingSession::tmrDigitTick() {
    if (!m_tmrDigitOn) {
        return;
    }
    ++m_elapsedDisplayCount;
    // Derived afresh from the total count: 125 ticks give 2 and 5, shown as "02" and "05".
    m_elapsedMinutes = m_elapsedDisplayCount / 60;
    m_elapsedSeconds = m_elapsedDisplayCount % 60;
    m_secondsText = twoDigits(m_elapsedSeconds);
    m_minutesText = twoDigits(m_elapsedMinutes);
}

void HealingSession::timer3Tick() {
    if (!m_timer3On) {
        return;
    }
    if (m_noteBlinkOn) {
        m_noteVisible.fill(false);
        m_noteBlinkOn = false;
    } else {
        // Only the current sound's picture is lit again, while the dark phase clears them all.
        m_noteVisible[static_cast<std::size_t>(m_soundIndex)] = true;
        m_noteBlinkOn = true;
    }
}

void HealingSession::stopTimer3() {
    m_timer3On = false;
}

bool HealingSession::noteVisible(int index) const {
    if (index < 0 || index >= kSoundCount) {
        return false;
    }
    return m_noteVisible[static_cast<std::size_t>(index)];
}

} // namespace sonavel::core
