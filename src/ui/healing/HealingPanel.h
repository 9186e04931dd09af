#pragma once
// The "Sound of Health" column as typed controls, resolved from the layout once when the
// healing controller starts; a missing or mistyped name stops the program at start-up with
// its name. The window owns the controls; UI thread only.

#include "core/healing/HealingSession.h"
#include "core/tuning/SolfeggioTargets.h"
#include "ui/app/WindowParts.h"

#include <array>

class QAbstractButton;
class QLabel;
class QSlider;

namespace sonavel::ui {

class SonaButton;

struct HealingPanel {
    std::array<QAbstractButton*, core::HealingSession::kSoundCount> CmdJngle; // never null
    std::array<QAbstractButton*, core::HealingSession::kSoundCount> OptTime;  // never null
    std::array<QWidget*, core::HealingSession::kSoundCount> ImgNote;          // never null
    std::array<SonaButton*, core::kTargetCount> CmdSolf;                      // never null
    QAbstractButton& CmdStopJ;
    QSlider& Sld_Jng;
    QLabel& LblSoundM;
    QLabel& LblSoundS;
    QWidget& Picture2; // the recorder's picture, which shares the blink timer

    static HealingPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
