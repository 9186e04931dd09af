#include "ui/support/WindowTest.h"

#include "core/app/SettingsFiles.h"
#include "ui/app/ShellController.h"
#include "ui/widgets/SonaButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include <fstream>

namespace fs = std::filesystem;

namespace sonavel::uitest {
namespace {

using ui::MessageIcon;

class StartupTest : public WindowTest {};

TEST_F(StartupTest, CreatesFoldersReadsSettingsAndShowsTheIdleWindow) {
    std::ofstream(home() / core::kConfigFile) << "\"OK\",17,,,,,,,#TRUE#,,,-42\r\n";
    ASSERT_TRUE(startShell());
    for (const char* folder : {"PLAY", "TKKK", "TMPK", "SONGCUSTOM", "CONVERT"})
        EXPECT_TRUE(fs::is_directory(home() / folder)) << folder;
    EXPECT_EQ(state().settings.SettingsMarker, "OK");
    EXPECT_EQ(state().settings.SettingsByte, 17);
    EXPECT_TRUE(state().settings.SettingsFlag);
    EXPECT_EQ(state().settings.SettingsNumber, -42);

    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window().windowTitle(),
              QString(41, QLatin1Char(' ')) + QStringLiteral("Sonavel 1.0 -   Lumereth"));
    EXPECT_EQ(window().width(), 724);
    EXPECT_EQ(window().height(), 424);
    EXPECT_TRUE(window().control<QRadioButton>("OptTime(0)")->isChecked());
    EXPECT_EQ(state().HealingDuration, 1200);
    EXPECT_TRUE(window().control("LblFreq")->isVisible());
    EXPECT_TRUE(window().control<QLabel>("LblFreq")->text().isEmpty());
    EXPECT_FALSE(window().control("cmdplaystop")->isEnabled());
    EXPECT_FALSE(window().control("Check1(3)")->isEnabled());
    EXPECT_EQ(state().SpectrumMode, 3);
    EXPECT_EQ(state().SpectrumPalette[255].blue, 248);
    EXPECT_EQ(state().SoundFontHandle, 0u);
    EXPECT_EQ(state().SoundFontPath, (home() / "chorium.SF2").string());
    EXPECT_EQ(state().RecordBufferSize, 200000);
    for (const char* t : {"tmrMidiTest", "TimTps", "tmrPlaybackPosition", "tmrSpectrum", "Timer1",
                          "tmrSYLTmp3", "TmrDur", "TmrDigit", "Timer3", "TmrStart", "tmrLiveSpec"}) {
        ASSERT_NE(window().timer(t), nullptr) << t;
        EXPECT_FALSE(window().timer(t)->isActive()) << t;
    }
    EXPECT_EQ(window().timer("Timer1")->interval(), 1);
    EXPECT_EQ(window().timer("TmrStart")->interval(), 500);
    // The visible controls are those of the layout table, the others exist but stay unseen.
    EXPECT_TRUE(window().control("CmdSolf(9)")->isVisible());
    EXPECT_FALSE(window().control("Cmd_Annulla")->isVisible());
    EXPECT_FALSE(window().menuAction("MnuOpenSong")->isVisible());
    EXPECT_FALSE(window().menuAction("MnuOpenSong")->isEnabled());
}

TEST_F(StartupTest, AFailingModuleEndsTheProgramBeforeTheWindowShows) {
    struct Case {
        int module;
        bool missing; // else: wrong version
        const char* text;
        const char* title;
    };
    const Case cases[] = {
        {0, true, "BASS.DLL does not exists", "BASS.DLL"},
        {1, true, "BASS_FX.DLL does not exists!", "BASS_FX.DLL"},
        {0, false, "An incorrect version of BASS.DLL was loaded", "Sonavel"},
        {1, false, "An incorrect version of BASS_FX.DLL was loaded (2.4 is required)", "Sonavel"},
    };
    for (const auto& c : cases) {
        dialogs.messages.clear();
        auto modules = core::defaultEngineModules();
        if (c.missing)
            modules[c.module].present = [] { return false; };
        else
            modules[c.module].version = [] { return std::uint32_t{0x02030000}; };
        EXPECT_FALSE(startShell(modules)) << c.text;
        ASSERT_EQ(dialogs.messages.size(), 1u) << c.text;
        EXPECT_EQ(dialogs.messages[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(dialogs.messages[0].title, QString::fromLatin1(c.title));
        EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
        // Presence fails before the window exists; a version fails while it loads, unseen.
        EXPECT_EQ(shell().window() == nullptr, c.missing) << c.text;
        if (shell().window()) {
            EXPECT_FALSE(shell().window()->isVisible());
        }
    }
}

TEST_F(StartupTest, ErrorTextAndClear) {
    ASSERT_TRUE(startShell());
    window().control("Picture6")->setHidden(false);
    window().timer("Timer3")->start();
    window().shell().Clear();
    EXPECT_TRUE(window().control("Picture6")->isHidden());
    EXPECT_TRUE(window().control("LblRem")->isHidden());
    EXPECT_FALSE(window().timer("Timer3")->isActive());

    window().shell().Error_(QStringLiteral("Can't play the file"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const auto lines = dialogs.messages[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Can't play the file"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("BASS Error Code: ")));
    EXPECT_EQ(lines[3], QStringLiteral("BASS_FX Error Code: "));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Error"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
}

TEST_F(StartupTest, KeysReachTheWindowBeforeItsControls) {
    ASSERT_TRUE(startShell());
    std::vector<int> keys;
    QObject::connect(&window(), &ui::MainWindow::keyDown,
                     [&](int key, Qt::KeyboardModifiers) { keys.push_back(key); });
    QWidget* button = window().control("CmdCarica");
    button->setFocus();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::ShiftModifier, QStringLiteral("S"));
    QCoreApplication::sendEvent(button, &press);
    EXPECT_EQ(keys, std::vector<int>{Qt::Key_S});
}

} // namespace
} // namespace sonavel::uitest
