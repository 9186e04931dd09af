#pragma once
// LOAD FILE (CmdCarica): resets the player and everything that depends on the previous
// song, asks for a song in the open dialog and prepares it by kind: audio songs and
// archives through PlayAudio, MIDI songs through the MIDI hooks. Never starts playback.
// Created by the main window; UI thread only.

#include "ui/app/ShellContext.h"

#include <QObject>
#include <QString>

namespace sonavel::ui {

class MainWindow;
class PlayerController;

class LoadController : public QObject {
    Q_OBJECT
public:
    LoadController(MainWindow& window, ShellContext& context);

    void load(); // a press of CmdCarica

    // The folder the next song dialog starts in: the user's home until a song is chosen,
    // then the folder of the last chosen song. The 432/440 check's dialog shares it.
    const QString& dialogFolder() const { return m_dialogFolder; }
    void setDialogFolder(const QString& folder) { m_dialogFolder = folder; }

private:
    void resetControls();
    void loadMidi(PlayerController& player);

    MainWindow& m_window;
    ShellContext& m_ctx;
    QString m_dialogFolder;
};

} // namespace sonavel::ui
