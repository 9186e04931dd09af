#pragma once
// Per-song settings: SAVE MODIFY writes the current song's effect, pitch and tempo settings
// to its file in SONGCUSTOM, and an audio song's Play restores them (ModAudio) between
// opening the stream and starting it. Created by the main window; UI thread only.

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

private:
    bool SaveAudio(const std::filesystem::path& file);
    bool SaveMidi(const std::filesystem::path& file);
    bool SaveMulti(const std::filesystem::path& file);

    SongSettingsPanel m_panel;
    ShellContext& m_ctx;
};

} // namespace sonavel::ui
