#pragma once
// The beats-per-minute display and its periodic switch, as typed controls resolved from the
// layout once when the beat controller starts. UI thread only.

#include "ui/app/WindowParts.h"

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace sonavel::ui {

struct BeatPanel {
    QLabel& lblBPM;
    QAbstractButton& chkBPMCallback; // "BPM by period of seconds:"
    QLineEdit& txtBpmPeriod;         // the period, whole seconds

    static BeatPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
