/*
 * Shows the lyrics display full-screen by polling a version number from a timer. A changed version
 * causes a whole paint, which also renders the sung syllable's strip twice, once plain and once
 * highlighted. While that version lasts, each further tick only joins those two pictures at the
 * point the sweep has reached. The painted version, its start time and the strip's place are
 * shared between the timer side and the paint side, and only painting updates them after a version
 * change.
 */
#include "ui/midi/KaraokeScreen.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <utility>

namespace sonavel::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// `text` without its last `characters` characters.
QString withoutLast(const QString& text, int characters) {
    // Counting UCS-4 code points keeps a character outside the basic plane whole, where QString
    // would count two units. "hello" less 2 keeps 3 points, "hel"; a count beyond the length gives
    // an empty string.
    const QList<uint> points = text.toUcs4();
    const auto keep = std::max<qsizetype>(0, points.size() - characters);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), keep);
}

} // namespace

KaraokeScreen::KaraokeScreen(KaraokeSource source, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_source(std::move(source)) {
    setObjectName(QStringLiteral("KaraokeScreen"));
    setWindowTitle(QStringLiteral("Karaoke"));
    // Qt no longer clears the window before a paint, so a whole paint has to fill its background
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::BlankCursor);
    // Must run before the first reading, because elapsed() is undefined on a timer that was not
    // started.
    m_steady.start();
    m_now = [this] { return m_steady.elapsed(); };
    m_refresh.setTimerType(Qt::PreciseTimer);
    connect(&m_refresh, &QTimer::timeout, this, &KaraokeScreen::refresh);
}

void KaraokeScreen::open() {
    const QScreen* s = screen();
    // A missing screen or an implausible rate falls back to 60 Hz, which gives 1000 / 60 = 16.7,
    // rounded to a 17 ms interval.
    const double rate = s && s->refreshRate() > 1 ? s->refreshRate() : 60.0;
    m_refresh.setInterval(std::max(1, static_cast<int>(std::lround(1000.0 / rate))));
    // Makes the next paint count as a new display and restart the sweep, provided the source does
    // not itself report -1.
    m_paintedVersion = -1;
    // The whole screen also where the platform leaves a full-screen window's size to us.
    if (s)
        setGeometry(s->geometry());
    showFullScreen();
    raise();
    activateWindow();
    m_refresh.start();
}

// The swept share of the syllable, timed from the first paint of this version. A 3000 ms syllable
// is limited to 1500 ms, so 750 ms after that paint the result is 0.5. With no syllable the sweep
// counts as finished, and refresh() asks for no more strips.
double KaraokeScreen::sweptNow() const {
    const std::optional<SungSyllable> syllable = m_source.syllable ? m_source.syllable() : std::nullopt;
    if (!syllable)
        return 1.0;
    const double sweep = std::clamp(syllable->durationMs, kMinSweepMs, kMaxSweepMs);
    return std::clamp(double(m_now() - m_versionSince) / sweep, 0.0, 1.0);
}

void KaraokeScreen::refresh() {
    const qint64 version = m_source.version();
    // The painted version is left alone here; paintEvent() records it, so the request repeats
    // until a paint has really happened.
    if (version != m_paintedVersion) {
        update();
        return;
    }
    // The same display: only the sweep over the syllable moves on.
    if (m_paintedSwept < 1.0 && !m_sweep.rect.isEmpty() && sweptNow() > m_paintedSwept)
        update(m_sweep.rect);
}

KaraokeScreen::SweepPlace KaraokeScreen::paintDisplay(QPainter& painter, QSize size,
                                                      const core::LyricsFrame* frame, const LyricsInks& inks,
                                                      std::optional<SungSyllable> syllable, double swept,
                                                      QRect dirty) {
    painter.fillRect(dirty.isNull() ? QRect(QPoint(0, 0), size) : dirty, inks.background);
    if (!frame || size.isEmpty())
        return {};
    // One scale for both directions, so the text keeps its shape; the display is centred
    // from top to bottom and runs the whole width.
    const double scale =
        std::min(size.height() / double(kDisplayHeight), size.width() / double(kMinDisplayWidth));
    // Width in display units once both margins are gone. A 1920 x 1080 window has scale min(4.66,
    // 4.8) = 4.66, so 412 units fit across and 388 remain.
    const QSize display(static_cast<int>(size.width() / scale) - 2 * kMargin, kDisplayHeight);
    // Mapped before the translation and scale below, since `dirty` is in window pixels and must
    // only pass through the caller's own transform.
    const QRectF dirtyOnDevice = painter.transform().mapRect(QRectF(dirty));
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating before scaling keeps these offsets in window pixels. At 800 x 600 the scale is
    // 2, the display is 464 pixels high and starts 68 pixels down.
    painter.translate(kMargin * scale, (size.height() - kDisplayHeight * scale) / 2.0);
    painter.scale(scale, scale);

    // The row being sung, drawn first without the syllable being sung...
    core::LyricsFrame shown = *frame;
    // Points into the local copy, so shortening the sung text below leaves the caller's frame
    // untouched.
    core::LyricRow* current = nullptr;
    for (core::LyricRow& row : shown.rows)
        if (row.line == frame->CurrentLine && row.line >= 0 && !row.sung.empty())
            current = &row;
    QString sung;
    QString before;
    if (current && syllable && syllable->characters > 0) {
        sung = qs(current->sung);
        before = withoutLast(sung, syllable->characters);
        current->sung = before.toStdString();
    } else {
        // With no syllable to sweep, the row keeps its full sung part highlighted and the returned
        // place stays empty.
        current = nullptr;
    }
    // Rows outside the part being repainted are left out: large glyphs cost even when clipped.
    if (!dirty.isNull()) {
        for (core::LyricRow& row : shown.rows) {
            const QRectF rowRect(row.x, row.y, display.width(), kRowExtent);
            if (!painter.transform().mapRect(rowRect).intersects(dirtyOnDevice))
                row = core::LyricRow{};
        }
    }
    m_renderer.paint(painter, shown, display, inks);

    // ...then the swept part of that syllable over it.
    SweepPlace place;
    if (current) {
        // The font is fitted to the whole row at the same width the renderer used, so the measured
        // edges match the glyphs already drawn.
        const QFont font = m_renderer.rowFont(current->text, display.width());
        const QFontMetricsF metrics(font);
        const double x0 = current->x + metrics.horizontalAdvance(before);
        const double x1 = current->x + metrics.horizontalAdvance(sung);
        const QRectF syllableRect(x0, current->y, std::max(0.0, x1 - x0), metrics.height());
        const QRectF onWindow = painter.transform().mapRect(syllableRect);
        // The strip grows by two pixels on each side to hold glyph edges outside the measured box;
        // the sweep's ends stay unwidened.
        place = {onWindow.toAlignedRect().adjusted(-2, -2, 2, 2), onWindow.left(), onWindow.right()};
        if (swept > 0) {
            // Set after the renderer has run, because its paint() ends by switching clipping off.
            // With x0 = 100, x1 = 140 and swept = 0.25 the clip ends at 110.
            painter.setClipRect(
                QRectF(x0, current->y, (x1 - x0) * std::clamp(swept, 0.0, 1.0), metrics.height()));
            painter.setFont(font);
            painter.setPen(inks.highlight);
            const QRectF row(QPointF(current->x, current->y), QPointF(display.width(), display.height()));
            // The whole sung part is drawn from the row's start and the clip picks out the
            // syllable, so its letters land exactly on those beneath.
            painter.drawText(row, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, sung);
        }
    }
    painter.restore();
    return place;
}

void KaraokeScreen::paintEvent(QPaintEvent* event) {
    const qint64 version = m_source.version();
    const bool fresh = version != m_paintedVersion;
    if (fresh) {
        m_paintedVersion = version;
        // Has to be set before sweptNow() is called, or a new display would be timed from the
        // previous one's start.
        m_versionSince = m_now();
    }
    const std::optional<SungSyllable> syllable = m_source.syllable ? m_source.syllable() : std::nullopt;
    m_paintedSwept = sweptNow();
    QPainter painter(this);
    const QRect& strip = m_sweep.rect;
    // An event reaching outside the strip, or a strip without pictures, falls through to a whole
    // paint.
    if (!fresh && !strip.isEmpty() && strip.contains(event->rect()) && !m_unswept.isNull()) {
        // The sweep moved on: the syllable's strip from the two pictures made at the last
        // whole paint, both drawn at this very size.
        painter.drawImage(strip.topLeft(), m_unswept);
        // Width of the highlighted picture to copy, counted from the strip's widened left edge.
        // With from = 100, to = 140, left = 98 and half swept it is 22 pixels.
        const double reach = m_sweep.from + m_paintedSwept * (m_sweep.to - m_sweep.from) - strip.left();
        painter.drawImage(strip.topLeft(), m_swept,
                          QRect(0, 0, static_cast<int>(std::lround(reach)), strip.height()));
        return;
    }
    const core::LyricsFrame* frame = m_source.frame();
    const LyricsInks inks = m_source.inks();
    m_sweep = paintDisplay(painter, size(), frame, inks, syllable, m_paintedSwept);
    // The old pictures belong to the previous place; dropping them before the early return keeps
    // them from being drawn at the new one.
    m_unswept = m_swept = QImage();
    if (m_sweep.rect.isEmpty() || m_paintedSwept >= 1.0)
        return;
    for (auto [image, swept] : {std::pair{&m_unswept, 0.0}, {&m_swept, 1.0}}) {
        *image = QImage(m_sweep.rect.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(image);
        // Lets paintDisplay() keep using window coordinates. The strip is also the dirty area, so
        // its background fill covers the new image, whose pixels start undefined.
        p.translate(-m_sweep.rect.topLeft());
        paintDisplay(p, size(), frame, inks, syllable, swept, m_sweep.rect);
    }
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
    // Closing hides the window, so polling ends here; open() starts it again.
    m_refresh.stop();
    QWidget::hideEvent(event);
}

} // namespace sonavel::ui
