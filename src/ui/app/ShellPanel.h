#pragma once
// What start-up, Clear and ZeroVariables touch, as typed controls resolved from the layout
// once when the shell controller starts: the pictures they clear, the archive and MIDI
// controls they put back to idle, the healing duration choice and the recording inputs.
// A missing name stops the program at start-up with its name. UI thread only.

#include "ui/app/WindowParts.h"

class QAbstractSlider;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;

namespace sonavel::ui {

class PictureBox;

struct ShellPanel {
    PictureBox& Picture1;
    PictureBox& Picture3; // the lyrics panel
    PictureBox& Picture5;
    QWidget& Picture2;
    QWidget& Picture6;
    QWidget& LblRem;
    QLabel& LblFreq;
    QRadioButton& OptTime0;     // "OptTime(0)"
    QCheckBox& Check1_3;        // "Check1(3)"
    QAbstractSlider& Slider2_3; // "Slider2(3)"
    QAbstractSlider& SldMidi;
    QWidget& cmdplaystop;
    QComboBox& cmbInput;

    static ShellPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
