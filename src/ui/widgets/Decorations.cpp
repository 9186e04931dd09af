/*
 * Paints three decorative widgets from their current size and enabled state: an outlined or
 * gradient-filled frame, a single symbol, and a dummy player bar. The shapes of the symbols come
 * from the Symbols helpers; the widgets only choose the area and the colour.
 */
#include "ui/widgets/Decorations.h"

#include "ui/widgets/Symbols.h"

#include <QPainter>

namespace sonavel::ui {

RoundedFrame::RoundedFrame(const QColor& border, bool filled, QWidget* parent)
    : QWidget(parent), m_border(border), m_filled(filled) {
    // Clicks pass through to whatever lies beneath, so a frame can cover other controls without
    // blocking them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2-pixel pen reaches 1 pixel to either side of its path; an inset of 1.5 keeps the whole
    // stroke inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (m_filled) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(150, 60, 110, 70));
        g.setColorAt(1, QColor(110, 40, 100, 95));
        p.setBrush(g);
    } else {
        p.setBrush(Qt::NoBrush);
    }
    p.setPen(QPen(m_border, 2.0));
    p.drawRoundedRect(r, 12, 12);
}

SymbolImage::SymbolImage(const QString& symbol, QWidget* parent) : QWidget(parent), m_symbol(symbol) {}

QSize SymbolImage::sizeHint() const {
    const QSize own = symbolPictureSize(m_symbol);
    return own.isEmpty() ? QWidget::sizeHint() : own;
}

void SymbolImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor colour = isEnabled() ? QColor(255, 255, 255) : QColor(200, 200, 200);
    // The same emptiness test as in sizeHint(), so a symbol that asks for its own size is also
    // drawn as a picture.
    if (symbolPictureSize(m_symbol).isEmpty())
        drawSymbol(p, m_symbol, rect(), colour);
    else
        drawSymbolPicture(p, m_symbol, rect(), colour);
}

MediaPanel::MediaPanel(QWidget* parent) : QWidget(parent) {}

void MediaPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(60, 50, 70));
    g.setColorAt(1, QColor(25, 20, 35));
    p.setBrush(g);
    p.setPen(QPen(QColor(0, 0, 0, 120), 1));
    p.drawRoundedRect(r, 6, 6);
    const QColor ink = isEnabled() ? QColor(230, 230, 240) : QColor(120, 115, 130);
    const qreal h = r.height();
    drawSymbol(p, QStringLiteral("play"), QRectF(r.left() + 6, r.top(), h, h), ink);
    drawSymbol(p, QStringLiteral("stop"), QRectF(r.left() + 6 + h, r.top(), h, h), ink);
    // The two symbols take square cells of side h, and the bar gets what is left with a 12-pixel
    // margin. For r 200 wide and 30 high it starts at 72 and is 116 wide, ending 12 before the
    // right edge.
    const QRectF bar(r.left() + 12 + 2 * h, r.center().y() - 2, r.width() - 24 - 2 * h, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawRoundedRect(bar, 2, 2);
}

} // namespace sonavel::ui
