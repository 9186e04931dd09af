#pragma once
// LOAD FILE (CmdCarica): resets the player and everything that depends on the previous
// song, asks for a song in the open dialog and prepares it by kind: audio songs and
// archives through PlayAudio, MIDI songs through the MIDI hooks. Never starts playback.
// Created by the main window; UI thread only.

#include "ui/app/ShellContext.h"
#include "ui/audio/LoadPanel.h"

#include <QObject>
#include <QString>

namespace sonavel::ui {

class WindowParts;

class LoadController : public QObject {
    Q_OBJECT
public:
    LoadController(WindowParts& window, ShellContext& context);

    void load(); // a press of CmdCarica

signals:
    // An audio song or an archive has been chosen: the player prepares it (PlayAudio).
    void audioSongChosen();
    void displaysClearRequested();    // Clear
    void tempFilesRemovalRequested(); // KillTemp
    void variablesResetRequested();   // ZeroVariables
    // PerPausa: reopen the output on the default device; the program ends when that fails.
    void outputReopenRequested();
    void errorReported(const QString& message); // the audio error box

private:
    void resetControls();
    void loadMidi();

    LoadPanel m_panel;
    ShellContext& m_ctx;
};

} // namespace sonavel::ui
