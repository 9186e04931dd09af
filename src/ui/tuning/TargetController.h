#pragma once
// Target selection: the ten CmdSolf buttons that choose the retuning offset, the reference
// buttons Cmd_432M(0..2) that retune the playing song to 432, 440 or 528 Hz, and Cmd_Default.
// Created by the main window; UI thread only.

#include "ui/app/ShellContext.h"
#include "ui/tuning/TargetPanel.h"

#include <QObject>

#include <functional>

namespace sonavel::ui {

class WindowParts;

class TargetController : public QObject {
    Q_OBJECT
public:
    TargetController(WindowParts& window, ShellContext& context);

    void pressTarget(int index);
    void pressReference(int index);
    void pressDefault();

    // Sends the MIDI fine-tune event (value 0..16383) to one channel of a MIDI stream.
    // The MIDI playback controller installs it; without one the MIDI branch only records
    // the reference state.
    using FineTuneSender = std::function<void(engine::Handle stream, int channel, int value)>;
    void setFineTuneSender(FineTuneSender sender) { m_sendFineTune = std::move(sender); }

    // Shows the MIDI transposition value in LblPitch; the MIDI controller may replace it.
    void setPitchLabelUpdater(std::function<void()> updater) { m_updatePitchLabel = std::move(updater); }

private:
    void repaintTargets();
    void showReferencePictures(int index);

    TargetPanel m_panel;
    ShellContext& m_ctx;
    FineTuneSender m_sendFineTune;
    std::function<void()> m_updatePitchLabel;
};

} // namespace sonavel::ui
