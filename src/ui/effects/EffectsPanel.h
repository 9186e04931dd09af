#pragma once
// The effects panel as typed controls, resolved from the layout once when the effects
// controller starts: voice reverb, music compressor, the seven-band voice equaliser, the
// vocal remover and the pitch and tempo sliders of the three song kinds. A missing name
// stops the program at start-up with its name. UI thread only.

#include "core/effects/EffectSettings.h"
#include "ui/app/WindowParts.h"

#include <array>

class QAbstractButton;
class QAbstractSlider;
class QLabel;
class QLineEdit;

namespace sonavel::ui {

struct EffectsPanel {
    // Voice reverb and music compressor.
    QAbstractButton& ChkRev;
    QAbstractSlider& Sldrev;
    QLabel& LblRev;
    QAbstractButton& Chkphaser;
    QAbstractSlider& Sldphaser1; // "Sldphaser(1)"
    QLabel& LblCompr;

    // Voice equaliser.
    QAbstractButton& Chkequalizer;
    std::array<QAbstractSlider*, core::kEqBandCount> SldEq; // never null
    QAbstractButton& CmdReset;
    QWidget& PicEq;

    // Vocal remover.
    QAbstractButton& Chkrem;
    QWidget& LblRem;
    QWidget& Picture6;
    QAbstractButton& chkAmp;
    QAbstractSlider& vcompr0; // "vcompr(0)"

    // Pitch and tempo: audio, MIDI and multitrack groups.
    std::array<QAbstractSlider*, 2> SldMp3; // 0 pitch, 1 tempo; never null
    QLabel& LblTone;
    QLabel& Lbltmp;
    QAbstractSlider& Vscroll1;
    QLabel& LblPitch;
    QAbstractSlider& SldTempo;
    QLabel& LblTempo;
    QAbstractSlider& Hstempo;
    QLabel& LbltKTM;
    QAbstractSlider& HscrollTempo;
    QLabel& LblToneM;
    QLabel& lblTime;

    // MIDI sound-font volume and melody.
    QAbstractSlider& Sldvol;
    QLineEdit& TextR;
    QAbstractButton& CmdOn;
    QAbstractButton& CmdOff;

    static EffectsPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
