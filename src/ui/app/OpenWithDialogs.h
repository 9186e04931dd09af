#pragma once
// Opening a song named on the command line (`sonavel FILE`, the file manager's "Open with"):
// the window's own LOAD FILE runs, and this Dialogs answers its open dialog with the file
// instead of asking. Every other interaction, and any later open dialog, goes to the real
// dialogs. Created by main() before the Shell; UI thread only.

#include "ui/app/Dialogs.h"

namespace sonavel::ui {

class MainWindow;

class OpenWithDialogs : public Dialogs {
public:
    explicit OpenWithDialogs(Dialogs& real) : m_real(real) {}

    MessageAnswer message(const QString& text, const QString& title, MessageIcon icon,
                          MessageButtons buttons) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    void wait(int ms) override;
    bool choosePrinter(QPrinter& printer) override;

    // Loads `path` (absolute) as LOAD FILE would, without playing it. False when LOAD FILE is
    // not available; the window then stays as it was.
    bool loadSong(MainWindow& window, const QString& path);

private:
    Dialogs& m_real;
    QString m_answer; // the next open dialog's answer; empty once given
};

} // namespace sonavel::ui
