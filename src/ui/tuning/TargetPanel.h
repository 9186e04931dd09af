#pragma once
// What target selection touches, as typed controls resolved from the layout once when the
// target controller starts: the ten target buttons, the three reference buttons with their
// pictures, Cmd_Default, the frequency label and the MIDI transposition display. A missing
// name stops the program at start-up with its name. UI thread only.

#include "core/tuning/SolfeggioTargets.h"
#include "ui/app/WindowParts.h"

#include <array>

class QLabel;
class QSlider;

namespace sonavel::ui {

class SonaButton;

struct TargetPanel {
    static constexpr std::size_t kReferenceCount = 3; // 432, 440, 528 Hz

    std::array<SonaButton*, core::kTargetCount> CmdSolf; // never null
    std::array<SonaButton*, kReferenceCount> Cmd_432M;   // never null
    std::array<QWidget*, 2> Img432;                      // never null
    SonaButton& Cmd_Default;
    QLabel& LblFreq;
    QLabel& LblPitch;
    QSlider& Vscroll1;

    static TargetPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
