/*
 * Carries out the program's dialog requests with modal Qt dialogs and turns their results into the
 * program's own types. A call returns once the user has answered, with a cancelled file dialog
 * reported as nullopt. File requests share filterString, which builds the Qt filter from their
 * patterns.
 */
#include "ui/app/QtDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QThread>

namespace sonavel::ui {

namespace {
// Qt matches dialog filters case-sensitively on Linux: spell each letter both ways.
QString anyCase(const QString& pattern) {
    // For example "*.mp3" becomes "*.[mM][pP]3"; digits and punctuation pass through unchanged.
    // Patterns should hold no brackets of their own, since letters inside them would be wrapped
    // again.
    QString out;
    for (const QChar c : pattern) {
        if (c.isLetter())
            out += QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper());
        else
            out += c;
    }
    return out;
}

QString filterString(const FileRequest& r) {
    QStringList patterns;
    for (const QString& p : r.patterns)
        patterns << anyCase(p);
    // Qt reads the space-separated patterns in the parentheses as one filter. Both arguments are
    // filled in a single pass, so a "%2" inside the label stays literal.
    return QStringLiteral("%1 (%2)").arg(r.filterLabel, patterns.join(QLatin1Char(' ')));
}

// Null when none of the program's windows is active; the dialog then opens without a parent.
QWidget* owner() {
    return QApplication::activeWindow();
}
} // namespace

MessageAnswer QtDialogs::message(const QString& text, const QString& title, MessageIcon icon,
                                 MessageButtons buttons) {
    QMessageBox box(owner());
    box.setText(text);
    // Qt shows the application's name for an empty title; a blank title stays blank.
    box.setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
    switch (icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    // Ok arrives here, as does closing an Ok box. An unlisted result from a YesNo box counts as
    // No, so consent is never assumed.
    default:
        return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
    }
}

std::optional<QString> QtDialogs::openFile(const FileRequest& request) {
    const QString path =
        QFileDialog::getOpenFileName(owner(), request.title, request.initialFolder, filterString(request));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> QtDialogs::saveFile(const FileRequest& request) {
    QFileDialog dialog(owner(), request.title, request.initialFolder, filterString(request));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the typed name has no suffix: "song" with "mid" gives "song.mid".
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtDialogs::wait(int ms) {
    // No events are handled during the sleep, so the window doesn't repaint. The test also keeps a
    // negative value from becoming a huge unsigned one.
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

bool QtDialogs::choosePrinter(QPrinter& printer) {
    // The dialog works on the caller's printer, so the accepted choices are found there
    // afterwards.
    QPrintDialog dialog(&printer, owner());
    return dialog.exec() == QDialog::Accepted;
}

} // namespace sonavel::ui
