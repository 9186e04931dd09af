#pragma once
// The "432/440 Frequency Control" menu command: asks for an audio file, measures its reference
// pitch and tells whether it is tuned to 440 Hz, to 432 Hz or to neither. It forgets the loaded
// song. Created by the main window; UI thread only (the measurement blocks the window).

#include "core/tuning/ReferencePitch.h"
#include "ui/app/ShellContext.h"
#include "ui/tuning/TuningCheckPanel.h"

#include <QObject>

#include <functional>
#include <string>

namespace sonavel::ui {

class WindowParts;

class TuningCheckController : public QObject {
    Q_OBJECT
public:
    // Connects itself to the menu item cvmenu.
    TuningCheckController(WindowParts& window, ShellContext& context);

    // Runs the whole command: dialog, measurement, verdict message.
    void runCheck();

    // The measurement; GetPitch over the shared engine unless a test installs another.
    using Measure = std::function<core::PitchResult(const std::string& path)>;
    void setMeasure(Measure measure) { m_measure = std::move(measure); }

private:
    void cancelled();
    ShellContext& m_ctx;
    TuningCheckPanel m_panel;
    Measure m_measure;
};

} // namespace sonavel::ui
