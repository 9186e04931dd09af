#pragma once
// Per-song settings: SAVE MODIFY writes the current song's effect, pitch and tempo settings
// to its file in SONGCUSTOM; an audio song's Play restores them (ModAudio) between opening
// the stream and starting it, and a MIDI song's Play asks for them (modMidi) before it
// starts. Created by the main window; UI thread only.

#include "ui/app/ShellContext.h"
#include "ui/effects/SongSettingsPanel.h"

#include <QObject>

namespace sonavel::ui {

class SongSettingsController : public QObject {
    Q_OBJECT
public:
    SongSettingsController(WindowParts& window, ShellContext& context);

    void save(); // CmdMidi press
    void ModAudio();
    // Restores a MIDI song's stored settings onto PlaybackHandle: its sound font, tempo,
    // font volume, equaliser bands, transposition and melody. False (nothing changed) when
    // the song has no settings file.
    bool modMidi();

signals:
    // The stored melody state: on plays the guide melody, off mutes it (CmdOn / CmdOff).
    void melodyRestored(bool on);

private:
    bool SaveAudio(const std::filesystem::path& file);
    bool SaveMidi(const std::filesystem::path& file);
    void restoreSoundFont(const std::string& path);
    bool SaveMulti(const std::filesystem::path& file);

    SongSettingsPanel m_panel;
    ShellContext& m_ctx;
};

} // namespace sonavel::ui
