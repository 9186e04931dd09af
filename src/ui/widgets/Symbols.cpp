/*
 * Draws named symbols from shapes given as fractions of a size, so they scale without bitmaps.
 * There are two ways in: drawSymbol() fits a symbol into a centred square, and drawSymbolPicture()
 * stretches a picture over the whole area. symbolPictureSize() tells callers which symbols have
 * the second form. Both drawing functions restore the painter's state on return, so a caller's pen
 * and brush survive.
 */
#include "ui/widgets/Symbols.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace sonavel::ui {

void drawSymbol(QPainter& p, const QString& symbol, const QRectF& area, const QColor& colour) {
    // The box is 60% of the shorter side: an area of 40 by 20 gives a 12 by 12 box in its middle.
    const qreal s = std::min(area.width(), area.height()) * 0.6;
    const QPointF c = area.center();
    const QRectF box(c.x() - s / 2, c.y() - s / 2, s, s);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    if (symbol == QLatin1String("play")) {
        QPainterPath path;
        path.moveTo(box.left() + s * 0.15, box.top());
        path.lineTo(box.right(), c.y());
        path.lineTo(box.left() + s * 0.15, box.bottom());
        path.closeSubpath();
        p.drawPath(path);
    } else if (symbol == QLatin1String("pause")) {
        // The bars span 0.10 to 0.38 and 0.62 to 0.90 of the box, which keeps the pair
        // symmetrical.
        p.drawRoundedRect(QRectF(box.left() + s * 0.1, box.top(), s * 0.28, s), 2, 2);
        p.drawRoundedRect(QRectF(box.right() - s * 0.38, box.top(), s * 0.28, s), 2, 2);
    } else if (symbol == QLatin1String("stop")) {
        p.drawRoundedRect(box.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08), 3, 3);
    } else if (symbol == QLatin1String("folder")) {
        QPainterPath path;
        path.moveTo(box.left(), box.top() + s * 0.2);
        path.lineTo(box.left() + s * 0.4, box.top() + s * 0.2);
        path.lineTo(box.left() + s * 0.5, box.top() + s * 0.32);
        path.lineTo(box.right(), box.top() + s * 0.32);
        path.lineTo(box.right(), box.bottom() - s * 0.1);
        path.lineTo(box.left(), box.bottom() - s * 0.1);
        path.closeSubpath();
        p.drawPath(path);
    } else if (symbol == QLatin1String("mic") || symbol == QLatin1String("rec")) {
        p.drawRoundedRect(QRectF(c.x() - s * 0.18, box.top(), s * 0.36, s * 0.62), s * 0.18, s * 0.18);
        p.setPen(QPen(colour, std::max<qreal>(1.5, s * 0.07)));
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Half a turn from 180 degrees is therefore the lower half: a cradle whose lowest point,
        // at 0.8 of the box, is where the stand begins.
        p.drawArc(QRectF(c.x() - s * 0.32, box.top() + s * 0.2, s * 0.64, s * 0.6), 180 * 16, 180 * 16);
        p.drawLine(QPointF(c.x(), box.top() + s * 0.8), QPointF(c.x(), box.bottom()));
    } else if (symbol == QLatin1String("note")) {
        p.drawEllipse(QRectF(box.left(), box.bottom() - s * 0.3, s * 0.45, s * 0.3));
        // The stem's right edge, 0.36 + 0.09 = 0.45, meets the right edge of the head.
        p.drawRect(QRectF(box.left() + s * 0.36, box.top(), s * 0.09, s * 0.85));
    } else if (symbol == QLatin1String("mix") || symbol == QLatin1String("input") ||
               symbol == QLatin1String("output")) {
        // Three faders at 0.15, 0.50 and 0.85 of the width, with knobs stepping down from 0.20 to
        // 0.45 and 0.70 of the height.
        for (int i = 0; i < 3; ++i) {
            const qreal x = box.left() + s * (0.15 + 0.35 * i);
            p.drawRect(QRectF(x, box.top(), s * 0.06, s));
            p.drawRoundedRect(QRectF(x - s * 0.1, box.top() + s * (0.2 + 0.25 * i), s * 0.26, s * 0.14), 2,
                              2);
        }
    }
    p.restore();
}

QSize symbolPictureSize(const QString& symbol) {
    if (symbol == QLatin1String("note"))
        return {16, 24};
    // A default QSize is invalid and so counts as empty, which is what callers test for. A new
    // picture symbol needs a size here and a shape in drawSymbolPicture().
    return {};
}

void drawSymbolPicture(QPainter& p, const QString& symbol, const QRectF& area, const QColor& colour) {
    if (symbol != QLatin1String("note")) {
        drawSymbol(p, symbol, area, colour);
        return;
    }
    // An eighth note: a tilted head at the bottom left, a stem and a flag, with a dark outline
    // so that it shows on the light and the dark parts of the background.
    const qreal w = area.width();
    const qreal h = area.height();
    const qreal x = area.left();
    const qreal y = area.top();
    QPainterPath note;
    note.addEllipse(QRectF(x + 0.5, y + h * 0.70, w * 0.62, h * 0.27));
    note.addRect(QRectF(x + w * 0.50, y + h * 0.06, w * 0.12, h * 0.78));
    QPainterPath flag;
    // The flag begins and ends on the stem's right edge, at 0.50 + 0.12 = 0.62 of the width. Width
    // and height scale separately, so an area of other proportions than 16 by 24 distorts the
    // note.
    flag.moveTo(x + w * 0.62, y + h * 0.06);
    flag.cubicTo(x + w * 0.82, y + h * 0.20, x + w * 1.02, y + h * 0.30, x + w * 0.88, y + h * 0.58);
    flag.cubicTo(x + w * 0.86, y + h * 0.42, x + w * 0.76, y + h * 0.34, x + w * 0.62, y + h * 0.30);
    flag.closeSubpath();
    note = note.united(flag);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 0, 40, 200), 1.0));
    p.setBrush(colour);
    p.drawPath(note);
    p.restore();
}

} // namespace sonavel::ui
