#pragma once
// What every controller of the main window shares: the state struct, the engine, the
// Dialogs seam, the application folder and the way the program ends. Owned by Shell; the
// window and its controllers hold references. UI thread only (except AppState::SongEnded).

#include "core/app/AppState.h"
#include "core/app/EngineModules.h"
#include "engine/Engine.h"
#include "ui/app/Dialogs.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace sonavel::ui {

struct ShellContext {
    core::AppState& state;
    engine::Engine& engine;
    Dialogs& dialogs;
    std::filesystem::path appFolder;
    std::vector<core::EngineModule> modules;
    std::function<void()> quit; // ends the program at once
};

} // namespace sonavel::ui
