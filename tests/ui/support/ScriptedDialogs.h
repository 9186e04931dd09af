#pragma once
// Dialogs for window tests: records every message (text, title, icon, buttons), every file
// request and every wait, and answers from a script. When the script runs dry, messages
// answer `fallback` and file dialogs cancel.

#include "ui/app/Dialogs.h"

#include <deque>
#include <vector>

namespace sonavel::uitest {

struct RecordedMessage {
    QString text;
    QString title;
    ui::MessageIcon icon;
    ui::MessageButtons buttons;
};

class ScriptedDialogs : public ui::Dialogs {
public:
    ui::MessageAnswer message(const QString& text, const QString& title, ui::MessageIcon icon,
                              ui::MessageButtons buttons) override;
    std::optional<QString> openFile(const ui::FileRequest& request) override;
    std::optional<QString> saveFile(const ui::FileRequest& request) override;
    void wait(int ms) override { waits.push_back(ms); }
    void waitPainting(int ms) override { paintingWaits.push_back(ms); }
    // The print dialog answers with the next scripted PDF file (the printer writes it), or
    // cancels when the script holds nullopt or has run dry.
    bool choosePrinter(QPrinter& printer) override;

    std::deque<ui::MessageAnswer> answers;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QString>> printFiles;
    ui::MessageAnswer fallback = ui::MessageAnswer::No;

    std::vector<RecordedMessage> messages;
    std::vector<ui::FileRequest> fileRequests;
    std::vector<int> waits;
    std::vector<int> paintingWaits;
    int printDialogs = 0;
};

} // namespace sonavel::uitest
