#pragma once
// Fixture for window tests: a QApplication on the offscreen platform, a fresh SONAVEL_HOME,
// scripted dialogs and a Shell whose "end the program" only records that it was asked.

#include "core/app/TempFolder.h"
#include "ui/app/MainWindow.h"
#include "ui/app/Shell.h"
#include "ui/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <memory>

namespace sonavel::uitest {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the shell (optionally with other modules) and starts it.
    bool startShell(std::vector<core::EngineModule> modules = core::defaultEngineModules());
    // The same with the full console instead of the fixed window.
    bool startConsole();
    ui::MainWindow& window() { return *m_shell->window(); }
    app::SongRecord& songRecord() { return m_shell->model().session.song(); }
    app::TuningChoice& tuningChoice() { return m_shell->model().tuning; }
    app::RecorderState& recorderState() { return m_shell->model().recorder; }
    app::ConversionState& conversionState() { return m_shell->model().conversion; }
    app::HealingState& healingState() { return m_shell->model().healing; }
    app::StartupValues& startupValues() { return m_shell->model().startup; }
    app::PlaybackMonitor& monitor() { return m_shell->model().monitor; }
    ui::Shell& shell() { return *m_shell; }
    const std::filesystem::path& home() const { return m_home.path(); }
    int quitCalls() const { return m_quitCalls; }

    ScriptedDialogs dialogs;

private:
    shelltest::TempFolder m_home;
    QString m_startFolder;
    std::unique_ptr<ui::Shell> m_shell;
    int m_quitCalls = 0;
};

} // namespace sonavel::uitest
