#pragma once
// The two waveform pictures as typed controls, resolved from the layout once when the
// waveform controller starts; a missing name stops the program at start-up with its name.
// UI thread only.

#include "ui/app/WindowParts.h"

namespace sonavel::ui {

class PictureBox;

struct WaveformPanel {
    PictureBox& Picture1;
    PictureBox& Picture5;

    static WaveformPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
