#pragma once
// Where the song is and how loud: the position bar refreshed by tmrMidiTest, seeking by
// grabbing and releasing it, the elapsed time of TimTps, tmrPlaybackPosition, the length
// text of UpdatePositionLabel and the SldVolume slider. Created by the main window before
// the player controller (its tmrMidiTest refresh runs first); UI thread only.

#include "ui/app/ShellContext.h"

#include <QObject>

namespace sonavel::ui {

class MainWindow;
struct PlayerHooks;

class PositionController : public QObject {
    Q_OBJECT
public:
    PositionController(MainWindow& window, ShellContext& context);

    void refreshBar();       // the position part of a tmrMidiTest tick
    void showElapsed();      // a TimTps tick
    void playbackPosition(); // a tmrPlaybackPosition tick
    void grabBar();          // the bar's press notification
    void releaseBar();       // the bar's release notification
    void applyVolume();      // SldVolume to the playback stream (not for MIDI songs)
    void UpdatePositionLabel();

private:
    PlayerHooks* hooks() const;

    MainWindow& m_window;
    ShellContext& m_ctx;
};

} // namespace sonavel::ui
