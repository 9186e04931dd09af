/*
 * Paints a slider by hand and turns mouse positions into values. Painting and hit testing share
 * one geometry: captionRect() takes a strip off the far end, trackRect() fits the track into the
 * rest, and minimumAtStart() settles the direction for both. A left press opens a drag through
 * Qt's slider-down state, moves follow it while that state lasts, and a release closes it. The
 * geometry is computed afresh on each call, so a new caption needs only a repaint.
 */
#include "ui/widgets/CstSlider.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sonavel::ui {

namespace {
constexpr qreal kHandle = 14.0;
constexpr qreal kTrack = 6.0;
} // namespace

CstSlider::CstSlider(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    if (orientation == Qt::Vertical) {
        // A vertical slider has its minimum at the top: the volume sliders (0 = full volume)
        // are loudest up. The Up key and the wheel move the knob up.
        setInvertedAppearance(true);
        setInvertedControls(true);
    }
}

// Qt puts a vertical slider's minimum at the bottom unless its appearance is inverted, but a
// horizontal one's at the left, so the flag reads the opposite way for the two orientations.
bool CstSlider::minimumAtStart() const {
    return orientation() == Qt::Vertical ? invertedAppearance() : !invertedAppearance();
}

void CstSlider::setCaption(const QString& caption) {
    m_caption = caption;
    update();
}

QRectF CstSlider::captionRect() const {
    if (m_caption.isEmpty())
        return {};
    const QFontMetricsF fm(font());
    const qreal len = fm.horizontalAdvance(m_caption) + 6;
    if (orientation() == Qt::Vertical)
        return QRectF(0, height() - len, width(), len);
    return QRectF(width() - len, 0, len, height());
}

QRectF CstSlider::trackRect() const {
    const QRectF cap = captionRect();
    // Half the handle plus one pixel stays free at both ends, so the knob is not clipped there. A
    // vertical slider 200 high without a caption gets a track from 8 to 192.
    const qreal m = kHandle / 2 + 1;
    if (orientation() == Qt::Vertical) {
        const qreal bottom = (cap.isNull() ? height() : cap.top()) - m;
        // At least 1 long, because valueAt() divides by this length.
        return QRectF(width() / 2.0 - kTrack / 2, m, kTrack, std::max<qreal>(1, bottom - m));
    }
    const qreal right = (cap.isNull() ? width() : cap.left()) - m;
    return QRectF(m, height() / 2.0 - kTrack / 2, std::max<qreal>(1, right - m), kTrack);
}

int CstSlider::valueAt(const QPointF& pos) const {
    const QRectF t = trackRect();
    qreal f =
        orientation() == Qt::Vertical ? (pos.y() - t.top()) / t.height() : (pos.x() - t.left()) / t.width();
    f = std::clamp<qreal>(f, 0.0, 1.0);
    if (!minimumAtStart())
        f = 1.0 - f;
    // Rounds to the nearest step: with a range of 0 to 10, a fraction of 0.37 gives 3.7 and so 4.
    return minimum() + static_cast<int>(std::lround(f * (maximum() - minimum())));
}

void CstSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    // Goes down before the position is set, so that Qt reports the jump as sliderMoved, after
    // sliderPressed.
    setSliderDown(true);
    setSliderPosition(valueAt(event->position()));
    event->accept();
}

void CstSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!isSliderDown()) {
        event->ignore();
        return;
    }
    setSliderPosition(valueAt(event->position()));
    event->accept();
}

void CstSlider::mouseReleaseEvent(QMouseEvent* event) {
    // With tracking off, this is where Qt commits the dragged position as the value.
    if (isSliderDown())
        setSliderDown(false);
    event->accept();
}

void CstSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF t = trackRect();
    // Equal limits would divide by zero; a span of 1 leaves the fraction at 0.
    const qreal span = maximum() > minimum() ? maximum() - minimum() : 1;
    // Reading sliderPosition() rather than value() keeps the knob under the mouse when tracking is
    // off.
    const qreal f = (sliderPosition() - minimum()) / span;
    const qreal along = minimumAtStart() ? f : 1.0 - f; // from the top or left end
    const bool vertical = orientation() == Qt::Vertical;
    const QColor accent = isEnabled() ? QColor(150, 60, 140) : QColor(160, 160, 160);

    p.setPen(QPen(QColor(255, 255, 255, 170), 1));
    p.setBrush(QColor(90, 40, 80, 90));
    p.drawRoundedRect(t, kTrack / 2, kTrack / 2);
    // The fill runs from the knob down to the bottom of a vertical slider (a level: full at
    // the top, loudest) and from the left end to the knob of a horizontal one (progress).
    QRectF filled = t;
    if (vertical)
        filled.setTop(t.top() + along * t.height());
    else
        filled.setWidth(along * t.width());
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawRoundedRect(filled, kTrack / 2, kTrack / 2);

    const QPointF centre = vertical ? QPointF(t.center().x(), t.top() + along * t.height())
                                    : QPointF(t.left() + along * t.width(), t.center().y());
    QRadialGradient g(centre - QPointF(2, 2), kHandle);
    g.setColorAt(0, Qt::white);
    g.setColorAt(1, isEnabled() ? QColor(235, 200, 230) : QColor(210, 210, 210));
    p.setBrush(g);
    p.setPen(QPen(accent.darker(120), 1.2));
    p.drawEllipse(centre, kHandle / 2, kHandle / 2);

    if (!m_caption.isEmpty()) {
        const QRectF cap = captionRect();
        p.setFont(font());
        p.setPen(isEnabled() ? QColor(255, 255, 255) : QColor(200, 200, 200));
        if (vertical) {
            // After the quarter turn the text's width runs along the strip's height, so the
            // rectangle is centred on the origin with its sides swapped.
            p.translate(cap.center());
            p.rotate(-90);
            p.drawText(QRectF(-cap.height() / 2, -cap.width() / 2, cap.height(), cap.width()),
                       Qt::AlignCenter, m_caption);
        } else {
            p.drawText(cap, Qt::AlignCenter, m_caption);
        }
    }
}

} // namespace sonavel::ui
