#pragma once
// Start-up and shutdown of the program and the small shared procedures around them:
// Clear, ZeroVariables, KillTemp, BASSDLL, PerPausa and the audio error message. Created
// by the main window; other controllers call these procedures through it. UI thread only.

#include "ui/app/ShellContext.h"
#include "ui/app/ShellPanel.h"

#include <QObject>

#include <functional>
#include <string>

class QCloseEvent;

namespace sonavel::ui {

class WindowParts;

class ShellController : public QObject {
    Q_OBJECT
public:
    ShellController(WindowParts& window, ShellContext& context);

    // Before the window exists: module presence, float effects, float test. False when the
    // program must end (the message has been shown).
    static bool initialize(ShellContext& context);
    // The window's load sequence. False when the program must end (message shown).
    bool load();

    void onCloseRequested(QCloseEvent* event); // close box, system menu, Alt+F4
    void exitFromMenu();                       // "E&xit"
    // SIGTERM/SIGINT: ends the program as "E&xit" does, without asking and without the
    // closing pause (a service manager waits only so long).
    void exitOnSignal();

    void Clear();
    void ZeroVariables();
    void KillTemp();
    void BASSDLL();
    // Reopens the output on the default device; shows the error and ends the program when
    // that fails, then returns false.
    bool PerPausa();
    void Error_(const QString& message);
    static void floatTest(ShellContext& context);

    // How the MIDI sound font is opened: path in, font handle out (0 = none). Until a MIDI
    // controller installs one, no font is loaded and MIDI songs play without it.
    void setSoundFontLoader(std::function<engine::Handle(const std::string&)> loader);

signals:
    void displaysCleared(); // after Clear: lyric and waveform owners reset their drawings
    void variablesZeroed(); // after ZeroVariables: lyric tables shrink to one empty entry
    // The exit is confirmed and the program is about to end: work in progress stops now.
    void ending();

private:
    bool askExit();
    void finishExit(bool killTemp, bool pause = true);
    void loadSoundFont();
    void centreOnScreen();
    void endProgram();

    WindowParts& m_window; // timers and the window itself
    ShellPanel m_panel;
    ShellContext& m_ctx;
    std::function<engine::Handle(const std::string&)> m_soundFontLoader;
    bool m_ending = false;
};

} // namespace sonavel::ui
