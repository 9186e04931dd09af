/*
 * Builds the engine, then the model that uses it, then the context handed to the window, and takes
 * them down in reverse. A failed check in start() returns false before anything is shown.
 */
#include "ui/app/Shell.h"

#include "core/app/AppFolder.h"
#include "core/app/ResourceSeeder.h"
#include "ui/app/MainWindow.h"
#include "ui/app/ShellController.h"

#include <QCoreApplication>

namespace sonavel::ui {

Shell::Shell(Dialogs& dialogs, std::vector<core::EngineModule> modules, std::function<void()> quit)
    : m_engine(std::make_unique<engine::Engine>()), m_model(std::make_unique<app::AppModel>(*m_engine)),
      m_context(*m_model, *m_engine, dialogs, core::applicationFolder(), std::move(modules)),
      m_quit(std::move(quit)) {
    // Records the request before calling out, so quitRequested() is already true inside m_quit.
    m_context.quit = [this] {
        m_quitRequested = true;
        if (m_quit)
            m_quit();
        else
            QCoreApplication::exit(0);
    };
}

Shell::~Shell() {
    m_window.reset(); // controllers go before the model and the engine they use
    m_model.reset();
    m_engine.reset();
}

bool Shell::start(bool show) {
    // The folder must exist before seeding fills it, and both come before initialize reads the
    // context.
    core::ensureApplicationFolder(m_context.appFolder);
    core::seedApplicationFolder(m_context.appFolder, core::defaultSeedSources());
    if (!ShellController::initialize(m_context))
        return false;
    m_window = std::make_unique<MainWindow>(m_context);
    if (!m_window->shell().load())
        return false;
    if (show)
        m_window->show();
    return true;
}

} // namespace sonavel::ui
