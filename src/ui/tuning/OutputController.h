#pragma once
// The converted-files command (OUTPUT, CmdOut): clears the target display, offers the CONVERT
// folder in the CmdD dialog and hands the chosen file to the converted player, which plays
// it. The conversion runs the same command when it has finished. Created by the main window;
// UI thread only.

#include "ui/app/Dialogs.h"
#include "ui/app/ShellContext.h"
#include "ui/tuning/OutputPanel.h"

#include <QObject>

namespace sonavel::ui {

class ConvertedPlayer;
class WindowParts;

class OutputController : public QObject {
    Q_OBJECT
public:
    OutputController(WindowParts& window, ShellContext& context);

    // The whole command: waits, dialog, then the player on the chosen file.
    void runOutput();

    // The request shown by the CmdD dialog (title, CONVERT folder, filter).
    FileRequest convertedFileRequest() const;

private:
    ConvertedPlayer* player() const;

    WindowParts& m_window;
    OutputPanel m_panel;
    ShellContext& m_ctx;
};

} // namespace sonavel::ui
