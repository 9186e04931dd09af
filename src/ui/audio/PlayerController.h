#pragma once
// The song player's window side: PlayAudio, the audio Play, Pause and Stop buttons, the end
// of a song and the key S. The session does the playing; this controller sets the player
// row from the transport table and runs the play sequence's phases. Created by the main
// window; UI thread only.

#include "app/PlayerHooks.h"
#include "core/audio/TransportControls.h"
#include "ui/app/ShellContext.h"
#include "ui/audio/TransportPanel.h"

#include <QObject>

namespace sonavel::ui {

class WindowParts;

class PlayerController : public QObject {
    Q_OBJECT
public:
    PlayerController(WindowParts& window, ShellContext& context);

    app::PlayerHooks& hooks() { return m_ctx.session.hooks(); }

    // Prepares the player for CurrentSongPath. False when another subsystem has taken the
    // song over (an archive starts through its own branch).
    bool PlayAudio();
    void play();  // CmdPlw
    void pause(); // CmdPause
    void stop();  // CmdStw: audio and archive Stop
    void Mp3End();
    // The end-of-song and MIDI part of a tmrMidiTest tick (after the position refresh).
    void endOfSongTick();
    void keyDown(int key);
    // The key S and the stop-playback button: the stop of the song's kind.
    void stopSong();

signals:
    // The displays are to be cleared (Clear, and the note blink stops).
    void displaysClearRequested();
    // The player row is at rest again: menus and LOAD FILE return.
    void menusReleased();

private:
    void apply(core::TransportStage stage);
    void applyTarget();
    void eraseLyricsPanel();

    WindowParts& m_window;
    ShellContext& m_ctx;
    PlayerPanel m_panel;
};

} // namespace sonavel::ui
