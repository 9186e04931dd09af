#pragma once
// The "Sound of Health" column: the CmdJngle sound buttons, OptTime, CmdStopJ,
// the Sld_Jng volume slider and the timers TmrDur, TmrDigit and Timer3. The
// listening period itself is a core::HealingSession; this controller mirrors it
// onto the widgets and owns the looping sound stream. Created by the main
// window; UI thread only.

#include "core/healing/HealingSession.h"
#include "ui/app/ShellContext.h"
#include "ui/healing/HealingPanel.h"

#include <QObject>

#include <memory>
#include <vector>

namespace sonavel::core {
class ToneFade;
}

namespace sonavel::ui {

class WindowParts;

class HealingController : public QObject {
    Q_OBJECT
public:
    HealingController(WindowParts& window, ShellContext& context);
    ~HealingController() override;

    // The controls' and timers' handlers; tests drive them directly.
    void cmdJngle(int index);
    void cmdStopJ();
    void optTime(int index);
    void sldJngChanged(int value);
    void tmrDur();
    void tmrDigit();
    void timer3();
    // The song player's stop buttons switch the blink off: the note freezes in
    // its phase.
    void stopTimer3();

    // Handle of the sound's stream; 0 when nothing sounds or the file could not
    // be opened.
    engine::Handle healingStream() const { return m_stream; }
    const core::HealingSession& session() const { return m_session; }
    // Frees the streams that are fading out after a stop or a switch (normally
    // done by a short timer once their fade has run out).
    void releaseFadingStreams();
    // How many of those are still held.
    std::size_t fadingStreams() const { return m_fading.size(); }

private:
    struct Fading {
        engine::Handle stream;
        std::shared_ptr<core::ToneFade> fade;
    };

    void startStream(int index);
    void retireStream();
    void stopTimers();
    void showState();

    WindowParts& m_window;
    ShellContext& m_ctx;
    HealingPanel m_panel;
    core::HealingSession m_session;
    engine::Handle m_stream = 0;
    std::shared_ptr<core::ToneFade> m_fade;
    std::vector<Fading> m_fading;
};

} // namespace sonavel::ui
