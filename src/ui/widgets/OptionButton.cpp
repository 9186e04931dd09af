/*
 * Paints a radio button as a coloured plate with a ring, a dot when checked, and the caption
 * beside it. The checked state and the grouping stay with QRadioButton; only the drawing is
 * replaced.
 */
#include "ui/widgets/OptionButton.h"

#include <QPainter>

namespace sonavel::ui {

OptionButton::OptionButton(const QString& caption, const QColor& back, const QColor& fore, QWidget* parent)
    : QRadioButton(caption, parent), m_back(back), m_fore(fore) {
    setCursor(Qt::PointingHandCursor);
}

void OptionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(m_back.darker(130), 1));
    p.setBrush(isEnabled() ? m_back : QColor(150, 130, 130));
    p.drawRoundedRect(r, 5, 5);

    const qreal dot = 9.0;
    const QRectF ring(r.left() + 4, r.center().y() - dot / 2, dot, dot);
    p.setPen(QPen(m_fore, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(m_fore);
        p.drawEllipse(ring.adjusted(2.2, 2.2, -2.2, -2.2));
    }

    const QRectF textArea(ring.right() + 1, r.top(), r.right() - ring.right() - 2, r.height());
    QFont f = font();
    // Shrinks a local copy of the font one pixel at a time until the caption fits or 7 pixels is
    // reached. This needs a font sized in pixels: one set in points reports a pixelSize() of -1
    // and keeps its size.
    while (f.pixelSize() > 7 && QFontMetricsF(f).horizontalAdvance(text()) > textArea.width())
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(isEnabled() ? m_fore : QColor(210, 210, 210));
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace sonavel::ui
