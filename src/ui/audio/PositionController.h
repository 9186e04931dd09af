#pragma once
// Where the song is and how loud: the position bar refreshed on the monitor's tmrMidiTest
// duty, seeking by grabbing and releasing it, the elapsed time of TimTps, the
// tmrPlaybackPosition duty, the length text of UpdatePositionLabel and the SldVolume slider.
// What the song's position means is the session's business. Created by the main window;
// UI thread only.

#include "app/Session.h"
#include "ui/app/ShellContext.h"
#include "ui/audio/TransportPanel.h"

#include <QObject>

namespace sonavel::ui {

class WindowParts;

class PositionController : public QObject {
    Q_OBJECT
public:
    PositionController(WindowParts& window, ShellContext& context);

    void refreshBar();       // the position part of a tmrMidiTest tick
    void showElapsed();      // a TimTps tick
    void playbackPosition(); // a tmrPlaybackPosition tick
    void grabBar();          // the bar's press notification
    void releaseBar();       // the bar's release notification
    void applyVolume();      // SldVolume to the playback stream (not for MIDI songs)
    void UpdatePositionLabel();

private:
    void showBar(const app::Session::Snapshot& snapshot);
    void showElapsedOf(const app::Session::Snapshot& snapshot);
    void showLevel(const app::Session::Snapshot& snapshot);

    WindowParts& m_window;
    ShellContext& m_ctx;
    PositionPanel m_panel;
};

} // namespace sonavel::ui
