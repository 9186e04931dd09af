#pragma once
// What every controller of the main window shares: the application layer's typed owners
// (the session and its song, the monitor, the tuning choice, the recorder, conversion,
// healing and start-up values), the engine, the Dialogs seam, the application folder and
// the way the program ends. Owned by Shell; the window and its controllers hold references.
// UI thread only (except SongRecord::SongEnded).

#include "app/AppModel.h"
#include "core/app/EngineModules.h"
#include "engine/Engine.h"
#include "ui/app/Dialogs.h"

#include <QDir>
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

namespace sonavel::ui {

struct ShellContext {
    ShellContext(app::AppModel& model, engine::Engine& theEngine, Dialogs& theDialogs,
                 std::filesystem::path folder, std::vector<core::EngineModule> engineModules)
        : session(model.session), song(model.session.song()), monitor(model.monitor), tuning(model.tuning),
          recorder(model.recorder), conversion(model.conversion), healing(model.healing),
          startup(model.startup), engine(theEngine), dialogs(theDialogs), appFolder(std::move(folder)),
          modules(std::move(engineModules)) {}

    app::Session& session;
    app::SongRecord& song;
    app::PlaybackMonitor& monitor;
    app::TuningChoice& tuning;
    app::RecorderState& recorder;
    app::ConversionState& conversion;
    app::HealingState& healing;
    app::StartupValues& startup;
    engine::Engine& engine;
    Dialogs& dialogs;
    std::filesystem::path appFolder;
    std::vector<core::EngineModule> modules;
    std::function<void()> quit; // ends the program at once
    // The folder the song dialog starts in, shared by LOAD FILE and the 432/440 check: the
    // user's home until a song is chosen, then the folder of the last chosen song.
    QString songDialogFolder = QDir::homePath();
    // The window is the full console (grown client area, karaoke screen) instead of the fixed
    // window; chosen before the window is built.
    bool console = false;
};

} // namespace sonavel::ui
