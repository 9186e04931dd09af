/*
 * Passes dialog calls through to m_real, except that loadSong can plant one answer for openFile to
 * return.
 */
#include "ui/app/OpenWithDialogs.h"

#include "ui/app/MainWindow.h"

#include <QAbstractButton>

#include <utility>

namespace sonavel::ui {

MessageAnswer OpenWithDialogs::message(const QString& text, const QString& title, MessageIcon icon,
                                       MessageButtons buttons) {
    return m_real.message(text, title, icon, buttons);
}

std::optional<QString> OpenWithDialogs::openFile(const FileRequest& request) {
    if (m_answer.isEmpty())
        return m_real.openFile(request);
    // Handing the answer out empties it, so a second open dialog within the same click already
    // goes to m_real.
    return std::exchange(m_answer, QString());
}

std::optional<QString> OpenWithDialogs::saveFile(const FileRequest& request) {
    return m_real.saveFile(request);
}

void OpenWithDialogs::wait(int ms) {
    m_real.wait(ms);
}

bool OpenWithDialogs::choosePrinter(QPrinter& printer) {
    return m_real.choosePrinter(printer);
}

bool OpenWithDialogs::loadSong(MainWindow& window, const QString& path) {
    auto* load = window.control<QAbstractButton>("CmdCarica");
    if (!load || !load->isEnabled() || path.isEmpty())
        return false;
    // click() runs the button's handlers before it returns, so the answer must be in place first.
    // True means the button was clicked, not that the song loaded.
    m_answer = path;
    load->click();
    m_answer.clear(); // never answer a dialog the user opens later
    return true;
}

} // namespace sonavel::ui
