/*
 * Paints a diagonal gradient, then translucent halos, then three sine curves, each layer over the
 * one before. Everything is derived from the current widget size at each paint, so nothing is
 * cached and a resize needs no extra handling.
 */
#include "ui/widgets/Background.h"

#include "core/app/MainWindowLayout.h"
#include "ui/widgets/Look.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace sonavel::ui {

Background::Background(QWidget* parent) : QWidget(parent) {
    // Qt fills the widget with the Window colour before paintEvent runs.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, toQColor(core::kWindowBackColour));
    pal.setColor(QPalette::WindowText, toQColor(core::kWindowTextColour));
    setPalette(pal);
}

void Background::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QColor base = toQColor(core::kWindowBackColour);

    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0.0, base.lighter(106));
    g.setColorAt(0.55, base);
    g.setColorAt(1.0, QColor(226, 150, 180));
    p.fillRect(r, g);

    // Soft halos.
    const struct {
        // Fractions of the window: x and radius scale with the width, y with the height. Taking
        // the radius from the width alone keeps the halos circular.
        qreal x, y, radius;
    } halos[] = {{0.18, 0.28, 0.35}, {0.82, 0.78, 0.42}, {0.55, 0.15, 0.22}};
    for (const auto& h : halos) {
        const QPointF c(r.width() * h.x, r.height() * h.y);
        QRadialGradient rg(c, r.width() * h.radius);
        rg.setColorAt(0, QColor(255, 255, 255, 70));
        rg.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(rg);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, r.width() * h.radius, r.width() * h.radius);
    }

    // Three faint sine waves across the lower half.
    for (int w = 0; w < 3; ++w) {
        QPainterPath path;
        // Centre lines at 62, 70 and 78 percent of the height; later waves are also taller and
        // longer.
        const qreal mid = r.height() * (0.62 + 0.08 * w);
        const qreal amp = 10.0 + 6.0 * w;
        const qreal period = 180.0 + 60.0 * w;
        for (int x = 0; x <= r.width(); x += 4) {
            // Each wave is shifted by a further 40 pixels so that the crests do not line up.
            const qreal y = mid + amp * std::sin((x + 40.0 * w) * 2.0 * M_PI / period);
            if (x == 0)
                path.moveTo(x, y);
            else
                path.lineTo(x, y);
        }
        // Opacity falls from 55 to 43 to 31 as the waves go down.
        p.setPen(QPen(QColor(255, 255, 255, 55 - 12 * w), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
}

} // namespace sonavel::ui
