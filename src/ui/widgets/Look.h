#pragma once
// Conversions from the layout table's plain values to Qt: colours, fonts in pixels (the
// window has a fixed pixel size, so text must not grow with the screen's DPI), twips.

#include "core/app/MainWindowLayout.h"

#include <QColor>
#include <QFont>
#include <QRect>

namespace sonavel::ui {

inline QColor toQColor(core::Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// "Constantia" becomes DejaVu Serif, "Tahoma" DejaVu Sans; sizes are points at 96 DPI.
QFont lookFont(core::FontFace face, double pointSize, bool bold);

inline int twipsToPx(int twips) {
    return (twips + core::kTwipsPerPixel / 2) / core::kTwipsPerPixel;
}
inline QRect twipsRect(const core::ControlDef& c) {
    return QRect(twipsToPx(c.left), twipsToPx(c.top), twipsToPx(c.width), twipsToPx(c.height));
}

} // namespace sonavel::ui
