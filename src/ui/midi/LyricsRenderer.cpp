/*
 * Draws a lyrics frame row by row, either into a new image or through a painter the caller has
 * already scaled. Each row gets a font narrowed to fit the panel, found by measuring its text at
 * trial widths. Those trials share one cached base font, so fontFor() changes the object's state
 * even when it is only asked to measure.
 */
#include "ui/midi/LyricsRenderer.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace sonavel::ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The requested face, or a sans-serif face of the same size where it is not installed, at
// the pixel size whose line height is `cellHeight`.
QFont baseFont(const core::LyricsFont& request) {
    QFont font;
    font.setFamilies({qs(request.faceName), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(static_cast<QFont::Weight>(request.weight));
    font.setItalic(request.italic);
    font.setUnderline(request.underline);
    font.setStrikeOut(request.strikeOut);
    font.setPixelSize(request.height);
    // The first size is a trial to learn the face's real line height. If 32 is requested and 38
    // measured, the size becomes 32 * 32 / 38 = 27; a zero height skips the division.
    const int height = QFontMetrics(font).height();
    if (height > 0 && height != request.height)
        font.setPixelSize(
            std::max(1, static_cast<int>(std::lround(request.height * double(request.height) / height))));
    return font;
}

QColor inkOf(core::LyricInk ink, const LyricsInks& inks) {
    switch (ink) {
    case core::LyricInk::Highlight:
        return inks.highlight;
    case core::LyricInk::Current:
        return inks.current;
    // Plain text shares the return after the switch with any value not listed.
    case core::LyricInk::Text:
        break;
    }
    return inks.text;
}

} // namespace

QFont LyricsRenderer::fontFor(const core::LyricsFont& request, int width) {
    // The starting font is measured once per request; narrowing only changes its stretch.
    const core::LyricsFont& r = m_request;
    // Width is left out of the comparison because it only affects the stretch. An average width of
    // zero or less counts as nothing cached.
    const bool same = m_averageWidth > 0 && r.faceName == request.faceName && r.height == request.height &&
                      r.weight == request.weight && r.italic == request.italic &&
                      r.underline == request.underline && r.strikeOut == request.strikeOut;
    if (!same) {
        m_request = request;
        m_base = baseFont(request);
        // At least 1, since the stretch is divided by it.
        m_averageWidth = std::max(1, QFontMetrics(m_base).averageCharWidth());
    }
    QFont font = m_base;
    // Turns a wanted average character width into a percentage of the natural one: 12 against 16
    // gives 75. The clamp below keeps it within the range QFont accepts.
    const int stretch = static_cast<int>(std::lround(100.0 * std::max(1, width) / m_averageWidth));
    font.setStretch(std::clamp(stretch, 1, 4000));
    return font;
}

int LyricsRenderer::textWidth(const QString& text, const core::LyricsFont& request, int width) {
    return QFontMetrics(fontFor(request, width)).horizontalAdvance(text);
}

QImage LyricsRenderer::TypeItX5Pic(const core::LyricsFrame& frame, QSize size, const LyricsInks& inks) {
    // A QImage of empty size is null and cannot be painted on, so it is at least one pixel each
    // way.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(inks.background);
    QPainter painter(&image);
    paint(painter, frame, size, inks);
    return image;
}

// Fitted to the full row text, not the sung part, so the letters keep their width as the highlight
// advances.
QFont LyricsRenderer::rowFont(const std::string& rowText, int panelWidth) {
    const core::LyricsFont request = core::LyricsLayout::SetLyricsFont();
    // Holds `request` by reference, so it must not be kept beyond this call.
    const core::LyricsLayout::Measure measure = [this, &request](std::string_view text, std::int32_t width) {
        return textWidth(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), request, width);
    };
    return fontFor(request, core::LyricsLayout::fittedWidth(rowText, panelWidth, measure));
}

void LyricsRenderer::paint(QPainter& painter, const core::LyricsFrame& frame, QSize size,
                           const LyricsInks& inks) {
    for (const core::LyricRow& row : frame.rows) {
        painter.setFont(rowFont(row.text, size.width()));
        // The row's rectangle runs from its place to the picture's edges, and clips the text.
        const QRect rect(QPoint(row.x, row.y), QPoint(size.width() - 1, size.height() - 1));
        // A row placed beyond the right or bottom edge has no area and is skipped.
        if (rect.isEmpty())
            continue;
        // Replaces the previous row's clip and any clip the caller had set.
        painter.setClipRect(rect);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
        painter.setPen(inkOf(row.ink, inks));
        painter.drawText(rect, flags, qs(row.text));
        if (!row.sung.empty()) {
            painter.setPen(inks.highlight);
            // Drawn over the plain text from the same left edge and in the same font, so the
            // letters coincide as long as the sung part is the beginning of the row.
            painter.drawText(rect, flags, qs(row.sung));
        }
    }
    // The painter is handed back unclipped; a caller that needs a clip sets it after this call, as
    // the karaoke screen does for its sweep.
    painter.setClipping(false);
}

} // namespace sonavel::ui
