#include "ui/widgets/FitLabel.h"

#include <algorithm>

namespace sonavel::ui {

FitLabel::FitLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void FitLabel::fit() {
    const int wanted = std::max(m_layoutWidth, sizeHint().width());
    if (wanted != width())
        resize(wanted, height());
}

void FitLabel::paintEvent(QPaintEvent* event) {
    // QLabel tells nobody of a new text, but paints every new text: fit the width right after
    // (not while the window is being painted).
    if (std::max(m_layoutWidth, sizeHint().width()) != width())
        QMetaObject::invokeMethod(this, &FitLabel::fit, Qt::QueuedConnection);
    QLabel::paintEvent(event);
}

} // namespace sonavel::ui
