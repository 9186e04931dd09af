/*
 * Every dialog call is recorded before it is answered from the front of its queue, so a test can
 * check what was asked even if nothing was scripted. Open and save requests share one queue and
 * one record, in call order.
 */
#include "ui/support/ScriptedDialogs.h"

#include <QPrinter>

namespace sonavel::uitest {

ui::MessageAnswer ScriptedDialogs::message(const QString& text, const QString& title, ui::MessageIcon icon,
                                           ui::MessageButtons buttons) {
    messages.push_back({text, title, icon, buttons});
    // With the script empty, a message that offers only Ok gets Ok, because `fallback` (No by
    // default) is not among its buttons.
    if (answers.empty())
        return buttons == ui::MessageButtons::Ok ? ui::MessageAnswer::Ok : fallback;
    const auto a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedDialogs::openFile(const ui::FileRequest& request) {
    fileRequests.push_back(request);
    if (files.empty())
        return std::nullopt;
    // The path is copied out first, since pop_front destroys the entry.
    const bool chosen = files.front().has_value();
    const QString path = chosen ? *files.front() : QString();
    files.pop_front();
    if (!chosen)
        return std::nullopt;
    return path;
}

std::optional<QString> ScriptedDialogs::saveFile(const ui::FileRequest& request) {
    return openFile(request);
}

bool ScriptedDialogs::choosePrinter(QPrinter& printer) {
    ++printDialogs;
    if (printFiles.empty())
        return false;
    const std::optional<QString> file = printFiles.front();
    printFiles.pop_front();
    if (!file)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*file);
    return true;
}

} // namespace sonavel::uitest
