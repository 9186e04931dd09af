#pragma once
// Small vector pictures used by picture buttons and image controls (play, pause, stop,
// folder, microphone, note...). Painting helpers; UI thread.

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

namespace sonavel::ui {

// Draws `symbol` centred in `area`; unknown names draw nothing.
void drawSymbol(QPainter& p, const QString& symbol, const QRectF& area, const QColor& colour);

// The size of a symbol that is a picture of its own, shown at that size whatever the control
// (the blinking note of the healing sounds); empty for symbols drawn to fit their control.
QSize symbolPictureSize(const QString& symbol);
// Draws such a picture filling `area`.
void drawSymbolPicture(QPainter& p, const QString& symbol, const QRectF& area, const QColor& colour);

} // namespace sonavel::ui
