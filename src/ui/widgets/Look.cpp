#include "ui/widgets/Look.h"

#include <cmath>

namespace sonavel::ui {

namespace {
// DejaVu is wider than the faces the layout was drawn for: the condensed cut at a slightly
// smaller size keeps captions inside their buttons.
constexpr double kSerifScale = 0.9;
constexpr double kSansScale = 0.92;
} // namespace

QFont lookFont(core::FontFace face, double pointSize, bool bold) {
    const bool serif = face == core::FontFace::Serif;
    QFont f(serif ? QStringLiteral("DejaVu Serif") : QStringLiteral("DejaVu Sans"));
    f.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    if (serif)
        f.setStretch(QFont::SemiCondensed);
    f.setPixelSize(std::max(
        6, static_cast<int>(std::lround(pointSize * 96.0 / 72.0 * (serif ? kSerifScale : kSansScale)))));
    f.setBold(bold);
    return f;
}

} // namespace sonavel::ui
