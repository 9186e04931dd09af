/*
 * Starts the shell in a test home folder and checks what the user then finds: folders made,
 * settings read, controls, menus and timers in their idle state. Further tests swap in engine
 * modules that report themselves absent or too old, and drive single shell operations such as
 * Clear(), Error_(), ZeroVariables() and PerPausa() directly. Apart from preparing files or
 * modules, a test begins with startShell(), because the window is made there. Messages land in the
 * dialogs recorder, so a test can count and read them without a real box.
 */
#include "ui/support/WindowTest.h"

#include "core/app/SettingsFiles.h"
#include "ui/app/ShellController.h"
#include "ui/widgets/SonaButton.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <fstream>

namespace fs = std::filesystem;

namespace sonavel::uitest {
namespace {

using ui::MessageIcon;

class StartupTest : public WindowTest {};

TEST_F(StartupTest, CreatesFoldersReadsSettingsAndShowsTheIdleWindow) {
    // Written before startShell(), which reads it. Counting the commas, "OK" is field 1, 17 field
    // 2, #TRUE# field 9 and -42 field 12; the fields between are left empty.
    std::ofstream(home() / core::kConfigFile) << "\"OK\",17,,,,,,,#TRUE#,,,-42\r\n";
    ASSERT_TRUE(startShell());
    for (const char* folder : {"PLAY", "TKKK", "TMPK", "SONGCUSTOM", "CONVERT"})
        EXPECT_TRUE(fs::is_directory(home() / folder)) << folder;
    EXPECT_EQ(startupValues().settings.SettingsMarker, "OK");
    EXPECT_EQ(startupValues().settings.SettingsByte, 17);
    EXPECT_TRUE(startupValues().settings.SettingsFlag);
    EXPECT_EQ(startupValues().settings.SettingsNumber, -42);

    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(window().windowTitle(),
              QString(41, QLatin1Char(' ')) + QStringLiteral("Sonavel 1.0 -   Lumereth"));
    EXPECT_EQ(window().width(), 724);
    // The menu bar over a client area that holds the whole layout (433 px down to the song's name).
    EXPECT_EQ(window().clientArea()->height(), 433);
    // QRect::bottom() is top + height - 1, so the added 1 gives the first row below the client
    // area: the window ends exactly there.
    EXPECT_EQ(window().height(), window().clientArea()->geometry().bottom() + 1);
    EXPECT_TRUE(window().control<QRadioButton>("OptTime(0)")->isChecked());
    EXPECT_EQ(healingState().HealingDuration, 1200);
    EXPECT_TRUE(window().control("LblFreq")->isVisible());
    EXPECT_TRUE(window().control<QLabel>("LblFreq")->text().isEmpty());
    EXPECT_FALSE(window().control("cmdplaystop")->isEnabled());
    EXPECT_FALSE(window().control("Check1(3)")->isEnabled());
    EXPECT_EQ(startupValues().SpectrumMode, 3);
    EXPECT_EQ(startupValues().SpectrumPalette[255].blue, 248);
    EXPECT_EQ(startupValues().SoundFontHandle, 0u);
    EXPECT_EQ(startupValues().SoundFontPath, (home() / "chorium.SF2").string());
    EXPECT_EQ(recorderState().RecordBufferSize, 200000);
    for (const char* t : {"tmrMidiTest", "TimTps", "tmrPlaybackPosition", "tmrSpectrum", "Timer1",
                          "tmrSYLTmp3", "TmrDur", "TmrDigit", "Timer3", "TmrStart", "tmrLiveSpec"}) {
        // An interval is set on each of these timers, yet none runs until something starts it.
        ASSERT_GT(window().timerInterval(t), 0) << t;
        EXPECT_FALSE(window().timerRunning(t)) << t;
    }
    EXPECT_EQ(window().timer("Timer1")->interval(), 1);
    EXPECT_EQ(window().timer("TmrStart")->interval(), 500);
    // The visible controls are those of the layout table, the others exist but stay unseen.
    EXPECT_TRUE(window().control("CmdSolf(9)")->isVisible());
    EXPECT_FALSE(window().control("Cmd_Annulla")->isVisible());
    for (const char* hidden : {"MnuOpenSong", "Plmenu", "cdripper", "menuwave", "wavp3", "Mhelp"}) {
        EXPECT_FALSE(window().menuItemShown(hidden)) << hidden;
        EXPECT_FALSE(window().menuAction(hidden)->isEnabled()) << hidden;
    }
    // Hidden and disabled are separate states: mnew is unseen but stays enabled, unlike the items
    // above.
    EXPECT_FALSE(window().menuItemShown("mnew"));
    EXPECT_TRUE(window().menuAction("mnew")->isEnabled());
    for (const char* shown :
         {"MnuFile", "MnuExit", "mnutil", "dlsbank(1)", "dlsbank(10)", "cvmenu", "MnuAbout"})
        EXPECT_TRUE(window().menuItemShown(shown)) << shown;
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
        // The loop reuses one fixture, so the last case's message has to go before exactly one is
        // counted.
        dialogs.messages.clear();
        auto modules = core::defaultEngineModules();
        // One property of one module is changed per case, the rest stay as they are. The version
        // 0x02030000 holds 2.3 in its high word, below the required 2.4.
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
        // The window is null in the missing-module cases, so it may be looked at only in the
        // others.
        if (shell().window()) {
            EXPECT_FALSE(shell().window()->isVisible());
        }
    }
}

TEST_F(StartupTest, ErrorTextAndClear) {
    ASSERT_TRUE(startShell());
    // The picture is shown and the timer started first, so that Clear() has something to change; a
    // hidden picture and a stopped timer would prove nothing.
    window().control("Picture6")->setHidden(false);
    window().timer("Timer3")->start();
    window().shell().Clear();
    EXPECT_TRUE(window().control("Picture6")->isHidden());
    EXPECT_TRUE(window().control("LblRem")->isHidden());
    EXPECT_FALSE(window().timer("Timer3")->isActive());

    window().shell().Error_(QStringLiteral("Can't play the file"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Four parts: the given text, an empty line, the BASS code and the BASS_FX code.
    const auto lines = dialogs.messages[0].text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("Can't play the file"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("BASS Error Code: ")));
    EXPECT_EQ(lines[3], QStringLiteral("BASS_FX Error Code: "));
    EXPECT_EQ(dialogs.messages[0].title, QStringLiteral("Error"));
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Warning);
}

TEST_F(StartupTest, ZeroVariablesResetsTheMixerAndLyricsState) {
    ASSERT_TRUE(startShell());
    songRecord().SylIndex = 12;
    // Channel 5 gets values that differ from the reset record in all seven fields, so a field left
    // alone would show up below.
    songRecord().MixerChannels[5].fields = {1, 2, 3, 4, 5, 6, 7};
    auto* slider = window().control<QSlider>("Slider2(3)");
    slider->setEnabled(true);
    slider->setValue(80);
    window().control<QCheckBox>("Check1(3)")->setChecked(true);
    int zeroed = 0;
    QObject::connect(&window().shell(), &ui::ShellController::variablesZeroed, [&] { ++zeroed; });

    window().shell().ZeroVariables();
    EXPECT_EQ(songRecord().SylIndex, 0);
    // The reset record is not all zero: index 3 is -1 and index 5 is 64.
    const std::array<std::int16_t, 7> reset{0, 0, 0, -1, 0, 64, 0};
    for (const auto& record : songRecord().MixerChannels)
        EXPECT_EQ(record.fields, reset);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(window().control("SldMidi")->isEnabled());
    EXPECT_FALSE(window().control<QCheckBox>("Check1(3)")->isChecked());
    EXPECT_EQ(zeroed, 1);
}

TEST_F(StartupTest, PerPausaReopensTheOutputAndKeepsAnOpenOne) {
    ASSERT_TRUE(startShell());
    // Freeing the engine first makes PerPausa() open the output anew; the second call meets an
    // open one and must still return true without a message.
    shell().engine().free();
    EXPECT_TRUE(window().shell().PerPausa());
    EXPECT_TRUE(shell().engine().isInitialised());
    EXPECT_TRUE(window().shell().PerPausa()) << "already open";
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(quitCalls(), 0);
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
    // Comparing the whole list also shows that the key is reported once, not a second time on its
    // way up from the button.
    EXPECT_EQ(keys, std::vector<int>{Qt::Key_S});
}

} // namespace
} // namespace sonavel::uitest
