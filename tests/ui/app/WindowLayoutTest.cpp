/*
 * Checks the real window against the layout table: where controls lie, which one the mouse
 * reaches, which the Tab key reaches, and how sliders, labels and pictures behave. SetUp() starts
 * the shell for each test, so the bodies begin with a built window. Positions are compared in the
 * coordinates of the client area, and mouse and key events are sent straight to the widgets, while
 * drawing is judged from the pixels of a grabbed image.
 */
#include "ui/support/WindowTest.h"

#include "core/app/MainWindowLayout.h"
#include "ui/widgets/PictureBox.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>

namespace sonavel::uitest {
namespace {

// The window as built from the layout: what is seen, what takes the mouse and the keyboard.
class WindowLayoutTest : public WindowTest {
protected:
    // The base SetUp() comes first, as startShell() builds on it. If the assertion fails, gtest
    // skips the test body.
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(startShell());
        QApplication::processEvents();
    }
    QWidget* client() { return window().clientArea(); }
    // What the mouse reaches at the centre of `name`.
    QWidget* hitAtCentreOf(const char* name) {
        const QWidget* w = window().control(name);
        // childAt() returns the topmost visible child at the point, so a covered control yields
        // the one lying over it.
        return client()->childAt(w->geometry().center());
    }
    // The point is in the widget's own coordinates; the release carries no pressed button, as Qt
    // reports it.
    void press(QWidget* w, QPointF at) {
        QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(w, &up);
    }
};

TEST_F(WindowLayoutTest, ClientAreaUnderTheMenuBarHoldsEveryVisibleControlWhole) {
    EXPECT_EQ(client()->size(), QSize(core::kClientWidthPx, core::kClientHeightPx));
    EXPECT_GE(client()->y(), window().menuBar()->geometry().bottom());
    EXPECT_EQ(window().height(), client()->geometry().bottom() + 1) << "nothing below the client area";
    for (const auto& c : core::mainWindowControls()) {
        if (core::isOffscreen(c))
            continue;
        QWidget* w = window().control(c.name);
        w->show(); // hidden ones are shown by their Parts at some time
        EXPECT_TRUE(client()->rect().contains(w->geometry())) << c.name;
    }
}

TEST_F(WindowLayoutTest, ButtonsLieOverTheLabelsTheyOverlapAndTakeTheClicks) {
    window().control("Cndexit")->show();
    window().control<QLabel>("lblTime")->setText(QStringLiteral("0:30"));
    EXPECT_EQ(hitAtCentreOf("Cndexit"), window().control("Cndexit"));
    // Its right half too, where the song length lies beneath.
    const QRect exit = window().control("Cndexit")->geometry();
    // right() is the last column inside the rectangle, so this point lies two pixels in from the
    // edge.
    EXPECT_EQ(client()->childAt(exit.right() - 2, exit.center().y()), window().control("Cndexit"));
    EXPECT_EQ(hitAtCentreOf("CmdStopJ"), window().control("CmdStopJ"));
}

TEST_F(WindowLayoutTest, TabReachesOnlyControlsInsideTheVisibleArea) {
    int reachable = 0;
    QWidget* w = &window();
    do {
        // The focus chain is a ring, so the walk ends when it comes back to the window.
        w = w->nextInFocusChain();
        const bool takesTab =
            (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(&window());
        if (!takesTab || !client()->isAncestorOf(w))
            continue;
        ++reachable;
        // mapTo() is needed because a control may be nested deeper than the client area's direct
        // children.
        const QRect place(w->mapTo(client(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(client()->rect().contains(place)) << w->objectName().toStdString();
    } while (w != &window());
    // Without this the loop would pass if it found no control at all.
    EXPECT_GT(reachable, 10) << "the visible buttons still take the keyboard";
}

TEST_F(WindowLayoutTest, VerticalSlidersHaveTheirMinimumAtTheTop) {
    for (const char* name : {"SldVolume", "Sld_Jng"}) {
        SCOPED_TRACE(name);
        auto* slider = window().control<QAbstractSlider>(name);
        press(slider, QPointF(slider->width() / 2.0, 1));
        EXPECT_EQ(slider->value(), slider->minimum());
        // Row 1 gives the minimum; a third of the way down must give a value strictly between the
        // ends.
        press(slider, QPointF(slider->width() / 2.0, slider->height() / 3.0));
        EXPECT_GT(slider->value(), slider->minimum());
        EXPECT_LT(slider->value(), slider->maximum());
        // Up moves the knob up, towards the minimum.
        const int before = slider->value();
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
        QApplication::sendEvent(slider, &up);
        EXPECT_LT(slider->value(), before);
    }
}

TEST_F(WindowLayoutTest, TextsAreNotCutShort) {
    auto* pos = window().control<QLabel>("lblPos");
    auto* busy = window().control<QLabel>("Label1");
    pos->setText(QStringLiteral("Pos: 123456789"));
    pos->show();
    busy->show();
    for (QLabel* label : {pos, busy}) {
        label->grab(); // a new text is fitted once painted
        QApplication::processEvents();
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->objectName().toStdString();
    }
}

TEST_F(WindowLayoutTest, HealingNoteIsDrawnAtItsOwnSize) {
    QWidget* note = window().control("ImgNote(0)");
    note->show();
    EXPECT_GE(note->width(), 14);
    EXPECT_GE(note->height(), 20);
    const QImage shot = note->grab().toImage();
    // Counts nearly white pixels, with red, green and blue all above 240. A 3 x 5 speck has 15
    // pixels at most and cannot exceed 25.
    int ink = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ink += qRed(shot.pixel(x, y)) > 240 && qGreen(shot.pixel(x, y)) > 240 &&
                   qBlue(shot.pixel(x, y)) > 240;
    EXPECT_GT(ink, 25) << "a note, not a 3 x 5 px speck";
}

TEST_F(WindowLayoutTest, WaveformPanelShowsItsImageUnscaledInItsOwnColours) {
    auto* panel = window().control<ui::PictureBox>("Picture5");
    QImage image(panel->size(), QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    // One odd pixel in a corner: scaling or smoothing would spread its colour to the neighbours
    // (1,0) and (0,1), which are checked to be plain.
    image.setPixel(0, 0, qRgb(200, 100, 50));
    panel->setImageUnscaled(image);
    const QImage shot = panel->grab().toImage();
    EXPECT_EQ(shot.pixel(0, 0), qRgb(200, 100, 50));
    for (const QPoint p : {QPoint(1, 0), QPoint(0, 1), QPoint(panel->width() - 1, panel->height() - 1)})
        EXPECT_EQ(shot.pixel(p), qRgb(10, 20, 30)) << p.x() << "," << p.y();
}

} // namespace
} // namespace sonavel::uitest
