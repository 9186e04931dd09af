/*
 * Binds the reading label, the periodic switch and the period field by layout name, in the
 * struct's field order.
 */
#include "ui/audio/BeatPanel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace sonavel::ui {

BeatPanel BeatPanel::resolve(const WindowParts& parts) {
    return BeatPanel{
        parts.require<QLabel>("lblBPM"),
        parts.require<QAbstractButton>("chkBPMCallback"),
        parts.require<QLineEdit>("txtBpmPeriod"),
    };
}

} // namespace sonavel::ui
