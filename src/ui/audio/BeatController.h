#pragma once
// Beats per minute of an audio song: at every audio Play it measures the song's first 30 s and,
// while chkBPMCallback is ticked, the stretch just heard every period of txtBpmPeriod seconds;
// lblBPM shows each reading scaled by the playing tempo. Stop, the end of the song and a new
// load end the periodic readings. Created by the main window; UI thread only.

#include "app/BeatMeter.h"
#include "ui/app/ShellContext.h"
#include "ui/audio/BeatPanel.h"

#include <QObject>

#include <optional>

namespace sonavel::ui {

class BeatController : public QObject {
    Q_OBJECT
public:
    BeatController(WindowParts& window, ShellContext& context);

    void measureOnPlay();  // the BeatDetection step of an audio Play
    void periodicSwitch(); // chkBPMCallback click, and every audio Play
    app::BeatMeter& meter() { return m_meter; }

private:
    void show(float bpm);
    void stop();
    // The period typed in txtBpmPeriod: whole seconds from 1 to 3600, else nothing.
    std::optional<int> period() const;

    BeatPanel m_panel;
    ShellContext& m_ctx;
    app::BeatMeter m_meter;
};

} // namespace sonavel::ui
