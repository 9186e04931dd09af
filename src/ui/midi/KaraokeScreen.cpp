#include "ui/midi/KaraokeScreen.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace sonavel::ui {

KaraokeScreen::KaraokeScreen(KaraokeSource source, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_source(std::move(source)) {
    setObjectName(QStringLiteral("KaraokeScreen"));
    setWindowTitle(QStringLiteral("Karaoke"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    m_refresh.setTimerType(Qt::PreciseTimer);
    connect(&m_refresh, &QTimer::timeout, this, &KaraokeScreen::refresh);
}

void KaraokeScreen::open() {
    const QScreen* s = screen();
    const double rate = s && s->refreshRate() > 1 ? s->refreshRate() : 60.0;
    m_refresh.setInterval(std::max(1, static_cast<int>(std::lround(1000.0 / rate))));
    m_paintedVersion = -1;
    // The whole screen also where the platform leaves a full-screen window's size to us.
    if (s)
        setGeometry(s->geometry());
    showFullScreen();
    raise();
    activateWindow();
    m_refresh.start();
}

void KaraokeScreen::refresh() {
    if (m_source.version() != m_paintedVersion)
        update();
}

void KaraokeScreen::paintDisplay(QPainter& painter, QSize size, const core::LyricsFrame* frame,
                                 const LyricsInks& inks) {
    painter.fillRect(QRect(QPoint(0, 0), size), inks.background);
    if (!frame || size.isEmpty())
        return;
    // One scale for both directions, so the text keeps its shape; the display is centred
    // from top to bottom and runs the whole width.
    const double scale =
        std::min(size.height() / double(kDisplayHeight), size.width() / double(kMinDisplayWidth));
    const int displayWidth = static_cast<int>(size.width() / scale) - 2 * kMargin;
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kMargin * scale, (size.height() - kDisplayHeight * scale) / 2.0);
    painter.scale(scale, scale);
    m_renderer.paint(painter, *frame, QSize(displayWidth, kDisplayHeight), inks);
    painter.restore();
}

void KaraokeScreen::paintEvent(QPaintEvent*) {
    m_paintedVersion = m_source.version();
    QPainter painter(this);
    paintDisplay(painter, size(), m_source.frame(), m_source.inks());
}

void KaraokeScreen::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void KaraokeScreen::mousePressEvent(QMouseEvent*) {
    close();
}

void KaraokeScreen::hideEvent(QHideEvent* event) {
    m_refresh.stop();
    QWidget::hideEvent(event);
}

} // namespace sonavel::ui
