/*
 * Checks the window title that QtDialogs gives a real QMessageBox: a blank title must stay visibly
 * blank, and a given one must arrive unchanged.
 */
#include "ui/app/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace sonavel::ui {
namespace {

// The title a real message box carries, read while it is open and then answered.
QString shownTitle(const QString& title) {
    QString seen;
    // message() blocks in the box's own event loop, so the reading is queued beforehand; the timer
    // fires inside that loop, and accept() lets message() return.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = box->windowTitle();
        box->accept();
    });
    QtDialogs().message(QStringLiteral("text"), title, MessageIcon::None, MessageButtons::Ok);
    return seen;
}

TEST(QtDialogs, AnEmptyTitleStaysBlankInsteadOfTheProgramsName) {
    QApplication::setApplicationName(QStringLiteral("Sonavel"));
    const QString blank = shownTitle(QString());
    EXPECT_FALSE(blank.isEmpty()) << "Qt would put the program's name there";
    EXPECT_TRUE(blank.trimmed().isEmpty());
    EXPECT_EQ(shownTitle(QStringLiteral("Error")), QStringLiteral("Error"));
}

} // namespace
} // namespace sonavel::ui
