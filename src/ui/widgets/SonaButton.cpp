/*
 * Paints a push button whose face colour follows its state, while QAbstractButton handles the
 * clicks. The setters and the enter and leave events only store a value and ask for a repaint;
 * paintEvent() then gets the face from currentFace() and derives the gradient and outline from it.
 * A picture, when set, is drawn in place of the caption.
 */
#include "ui/widgets/SonaButton.h"

#include "ui/widgets/Symbols.h"

#include <QLinearGradient>
#include <QPainter>

namespace sonavel::ui {

namespace {
const QColor kDefaultFace(236, 233, 226);
const QColor kPictureFace(250, 246, 250);

// Takes the brightness and moves it halfway to 200, so disabled faces keep some contrast between
// them: black becomes 100 and white 227.
QColor greyed(const QColor& c) {
    const int g = qGray(c.rgb());
    return QColor((g + 200) / 2, (g + 200) / 2, (g + 200) / 2);
}
} // namespace

SonaButton::SonaButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void SonaButton::setBackColour(std::optional<QColor> colour) {
    m_back = colour;
    update();
}
void SonaButton::setHoverColour(std::optional<QColor> colour) {
    m_hover = colour;
    update();
}
void SonaButton::setPressedColour(std::optional<QColor> colour) {
    m_pressed = colour;
    update();
}
void SonaButton::setForeColour(const QColor& colour) {
    m_fore = colour;
    update();
}
void SonaButton::setPicture(const QString& symbol) {
    m_picture = symbol;
    update();
}

// The order of the tests is the priority: disabled wins over pressed, and pressed over hover. A
// state without a colour of its own gets a shade of the base, so setting the back colour alone is
// enough.
QColor SonaButton::currentFace() const {
    const QColor base = m_back.value_or(m_picture.isEmpty() ? kDefaultFace : kPictureFace);
    if (!isEnabled())
        return greyed(base);
    if (isDown())
        return m_pressed.value_or(base.darker(118));
    if (m_hovering)
        return m_hover.value_or(base.lighter(106));
    return base;
}

void SonaButton::enterEvent(QEnterEvent* event) {
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SonaButton::leaveEvent(QEvent* event) {
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SonaButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor face = currentFace();
    // A third of the height on low buttons, so the corners do not meet: 15 high gives 5, and from
    // 21 up the radius stays 7.
    const qreal radius = std::min<qreal>(7.0, r.height() / 3.0);

    // Soft drop shadow, then a glassy face with a light upper half.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 35));
    p.drawRoundedRect(r.translated(0, 1.5), radius, radius);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // A factor of 100 leaves a colour unchanged, so a pressed button loses the gradient and looks
    // flat.
    g.setColorAt(0.0, face.lighter(isDown() ? 100 : 112));
    g.setColorAt(0.5, face);
    g.setColorAt(1.0, face.darker(isDown() ? 100 : 108));
    p.setBrush(g);
    p.setPen(QPen(face.darker(135), 1.0));
    p.drawRoundedRect(r, radius, radius);
    p.setPen(QPen(QColor(255, 255, 255, 110), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), radius - 1, radius - 1);

    // The content drops by one pixel while the button is down, which makes the press visible.
    const QRectF content = r.adjusted(3, 2, -3, -2).translated(0, isDown() ? 1 : 0);
    // A picture uses its own ink and returns before the text is drawn, so neither the caption nor
    // the fore colour shows.
    if (!m_picture.isEmpty()) {
        QColor ink = isEnabled() ? QColor(70, 40, 90) : QColor(150, 150, 150);
        drawSymbol(p, m_picture, content, ink);
        return;
    }
    p.setFont(font());
    const QColor ink = isEnabled() ? m_fore : QColor(150, 150, 150);
    // A faint dark halo keeps white captions readable on light faces.
    const int flags =
        Qt::AlignCenter | Qt::TextShowMnemonic |
        (QFontMetricsF(font()).horizontalAdvance(text()) > content.width() ? Qt::TextWordWrap : 0);
    // The halo is the caption drawn three times with small offsets, and must come before the real
    // text to lie under it. The disabled ink has a lightness of 150 and so gets none.
    if (ink.lightness() > 200) {
        p.setPen(QColor(20, 60, 90, 150));
        for (const QPointF d : {QPointF(1, 1), QPointF(-0.6, 0.6), QPointF(0.6, -0.4)})
            p.drawText(content.translated(d), flags, text());
    }
    p.setPen(ink);
    p.drawText(content, flags, text());
}

} // namespace sonavel::ui
