#pragma once
// The program from launch to the idle window: resolves and seeds the application folder,
// owns the engine, the application layer's model and frmMain, and runs the checks that may end the
// program before the window is ever shown. Created by main() (and by the window tests);
// UI thread only.

#include "app/AppModel.h"
#include "core/app/EngineModules.h"
#include "ui/app/Dialogs.h"
#include "ui/app/ShellContext.h"

#include <functional>
#include <memory>

namespace sonavel::ui {

class MainWindow;

class Shell {
public:
    // `quit` ends the program; by default it leaves the Qt event loop.
    Shell(Dialogs& dialogs, std::vector<core::EngineModule> modules = core::defaultEngineModules(),
          std::function<void()> quit = {});
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    // Runs the pre-window checks, builds the window and its start-up sequence and shows it.
    // False when the program must end; the window is then never shown.
    bool start(bool show = true);
    // Builds the full console instead of the fixed window; call before start().
    void setConsole(bool on) { m_context.console = on; }

    MainWindow* window() const { return m_window.get(); }
    app::AppModel& model() { return *m_model; }
    engine::Engine& engine() { return *m_engine; }
    const std::filesystem::path& appFolder() const { return m_context.appFolder; }
    bool quitRequested() const { return m_quitRequested; }

private:
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<app::AppModel> m_model;
    ShellContext m_context;
    std::function<void()> m_quit;
    bool m_quitRequested = false;
    std::unique_ptr<MainWindow> m_window;
};

} // namespace sonavel::ui
