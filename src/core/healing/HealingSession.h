#pragma once

#include <array>
#include <string>

namespace sonavel::core {

// The listening period of the "Sound of Health" column as a pure state machine: the window's
// controller forwards its button presses and timer ticks here and mirrors the resulting
// display state (labels, note pictures, timers) and stream duties. Owned by that controller;
// user-interface thread only.
class HealingSession {
public:
    static constexpr int kShortPeriod = 1200; // seconds, " 20 Min"
    static constexpr int kLongPeriod = 1800;  // seconds, " 30 Min"
    static constexpr int kSoundCount = 2;     // 0 = 432 Hz, 1 = 528 Hz

    // File name of sound i in the application folder ("432.wav", "528.wav"); empty otherwise.
    static std::string soundFileName(int index);
    // Stream volume for a `Sld_Jng` value: 0 = full, 100 = silence; values outside 0..100 clamp.
    static float volumeForSlider(int sliderValue);

    // CmdJngle(i): starts a fresh period for sound i (the caller replaces the stream).
    // Returns false and changes nothing for an index other than 0 or 1.
    bool start(int index);
    // CmdStopJ: ends the period early (the caller frees the stream).
    void stop();
    // OptTime(i): 0 = " 20 Min", 1 = " 30 Min"; also while a period runs. Other values are ignored.
    void optTime(int index);

    // TmrDur tick. Returns true when the period has just ended and the stream must be freed.
    bool tmrDurTick();
    // TmrDigit tick: advances the elapsed display.
    void tmrDigitTick();
    // Timer3 tick: one blink phase of the note picture.
    void timer3Tick();
    // Switches the blink timer off on its own (the song player's stop does this): the note
    // picture freezes in its current phase while the sound and the period go on.
    void stopTimer3();

    // --- what the window shows --------------------------------------------------------
    bool playing() const { return m_tmrDurOn; }
    bool tmrDurOn() const { return m_tmrDurOn; }
    bool tmrDigitOn() const { return m_tmrDigitOn; }
    bool timer3On() const { return m_timer3On; }
    int healingDuration() const { return m_healingDuration; }
    int healingElapsed() const { return m_healingElapsed; }
    int selectedOption() const { return m_healingDuration == kLongPeriod ? 1 : 0; }
    int soundIndex() const { return m_soundIndex; }
    const std::string& minutesText() const { return m_minutesText; } // LblSoundM
    const std::string& secondsText() const { return m_secondsText; } // LblSoundS
    bool labelsVisible() const { return m_labelsVisible; }
    bool noteVisible(int index) const;
    bool noteBlinkOn() const { return m_noteBlinkOn; }
    int elapsedMinutes() const { return m_elapsedMinutes; }
    int elapsedSeconds() const { return m_elapsedSeconds; }

private:
    void endPeriod(const std::string& labelText);

    int m_healingDuration = kShortPeriod;
    int m_healingElapsed = 0;
    int m_elapsedDisplayCount = 0;
    int m_elapsedMinutes = 0;
    int m_elapsedSeconds = 0;
    int m_soundIndex = 0;
    bool m_noteBlinkOn = false;
    bool m_tmrDurOn = false;
    bool m_tmrDigitOn = false;
    bool m_timer3On = false;
    std::string m_minutesText = "00";
    std::string m_secondsText = "00";
    bool m_labelsVisible = false;
    std::array<bool, kSoundCount> m_noteVisible{};
};

} // namespace sonavel::core
