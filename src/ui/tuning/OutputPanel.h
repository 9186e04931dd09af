#pragma once
// What the converted-files command touches, as typed controls resolved from the layout once
// when the output controller starts: its button, the embedded player, the target buttons it
// repaints, the frequency label and Play. A missing name stops the program at start-up with
// its name. UI thread only.

#include "core/tuning/SolfeggioTargets.h"
#include "ui/app/WindowParts.h"

#include <array>

class QAbstractButton;
class QLabel;

namespace sonavel::ui {

class ConvertedPlayer;
class SonaButton;

struct OutputPanel {
    QAbstractButton& CmdOut;
    ConvertedPlayer& WindowsMediaPlayer1;
    std::array<SonaButton*, core::kTargetCount> CmdSolf; // never null
    QLabel& LblFreq;
    QWidget& CmdPlw;

    static OutputPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
