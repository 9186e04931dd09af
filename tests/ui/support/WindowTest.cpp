#include "ui/support/WindowTest.h"

#include <QApplication>
#include <QDir>

#include <cstdlib>

namespace sonavel::uitest {

namespace {
// One QApplication for the whole test program, on the offscreen platform.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace

void WindowTest::SetUp() {
    m_startFolder = QDir::currentPath();
    setenv("SONAVEL_HOME", m_home.path().c_str(), 1);
    // Tiny stand-ins for the healing tones, so start-up has nothing to copy or generate.
    m_home.write("432.wav", "RIFF");
    m_home.write("528.wav", "RIFF");
}

void WindowTest::TearDown() {
    m_shell.reset();
    QApplication::processEvents();
    // Start-up makes the application folder current; leave the test program where it was.
    QDir::setCurrent(m_startFolder);
}

bool WindowTest::startShell(std::vector<core::EngineModule> modules) {
    m_shell = std::make_unique<ui::Shell>(dialogs, std::move(modules), [this] { ++m_quitCalls; });
    return m_shell->start();
}

bool WindowTest::startConsole() {
    m_shell = std::make_unique<ui::Shell>(dialogs, core::defaultEngineModules(), [this] { ++m_quitCalls; });
    m_shell->setConsole(true);
    return m_shell->start();
}

} // namespace sonavel::uitest
