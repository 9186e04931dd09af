#pragma once
// Print Lyrics (CmdPrint): prints the loaded song's lyric lines on the printer the user picks
// in the print dialog (the Dialogs seam): the song's name as a heading, then every line of
// the lyric tables in capitals. MIDI and KAR songs and audio songs with synchronised lyrics;
// archives are refused. Created by the main window; UI thread only.

#include "core/midi/LyricTables.h"
#include "ui/app/ShellContext.h"
#include "ui/midi/LyricsPrintPanel.h"

#include <QObject>

class QPrinter;

namespace sonavel::ui {

class LyricsPrintController : public QObject {
    Q_OBJECT
public:
    static constexpr int kHeadingPoints = 18;
    static constexpr int kLinePoints = 12;
    static constexpr int kHeadingLeftTwips = 4000;

    LyricsPrintController(WindowParts& window, ShellContext& context, core::LyricTables& tables);

    void print(); // CmdPrint press

private:
    bool printPages(QPrinter& printer);
    void message(const QString& text, const QString& title, MessageButtons buttons = MessageButtons::Ok);

    ShellContext& m_ctx;
    LyricsPrintPanel m_panel;
    core::LyricTables& m_tables;
};

} // namespace sonavel::ui
