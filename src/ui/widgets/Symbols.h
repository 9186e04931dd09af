#pragma once
// Small vector pictures used by picture buttons and image controls (play, pause, stop,
// folder, microphone, note...). Painting helpers; UI thread.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace sonavel::ui {

// Draws `symbol` centred in `area`; unknown names draw nothing.
void drawSymbol(QPainter& p, const QString& symbol, const QRectF& area, const QColor& colour);

} // namespace sonavel::ui
