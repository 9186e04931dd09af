#pragma once
// The real Dialogs: Qt message boxes and file dialogs, and a wait that blocks the UI thread
// as the program's pauses do. Created by main(); UI thread only.

#include "ui/app/Dialogs.h"

class QWidget;

namespace sonavel::ui {

class QtDialogs : public Dialogs {
public:
    MessageAnswer message(const QString& text, const QString& title, MessageIcon icon,
                          MessageButtons buttons) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    void wait(int ms) override;
    bool choosePrinter(QPrinter& printer) override;
};

} // namespace sonavel::ui
