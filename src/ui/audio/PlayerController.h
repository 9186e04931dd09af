#pragma once
// The song player: PlayAudio, the audio Play, Pause and Stop buttons, the end of a song
// (the engine's end sync sets SongEnded, tmrMidiTest acts on it) and the key S. Holds the
// hooks through which the MIDI, archive, tags, effects and recorder subsystems join in.
// Created by the main window; UI thread only.

#include "ui/app/ShellContext.h"
#include "ui/audio/PlayerHooks.h"

#include <QObject>

namespace sonavel::ui {

class MainWindow;

class PlayerController : public QObject {
    Q_OBJECT
public:
    PlayerController(MainWindow& window, ShellContext& context);

    PlayerHooks& hooks() { return m_hooks; }

    void PlayAudio();
    void play();  // CmdPlw
    void pause(); // CmdPause
    void stop();  // CmdStw: audio and archive Stop
    void Mp3End();
    // The end-of-song and MIDI part of a tmrMidiTest tick (after the position refresh).
    void endOfSongTick();
    void keyDown(int key);

private:
    void openPlaybackStream();
    void applyTarget();
    void freePlayback();
    void eraseLyricsPanel();
    void clearDisplays();

    MainWindow& m_window;
    ShellContext& m_ctx;
    PlayerHooks m_hooks;
};

} // namespace sonavel::ui
