#pragma once
// What SAVE MODIFY stores and a song's Play restores, as typed controls resolved from the
// layout once when the per-song settings controller starts. A missing name stops the
// program at start-up with its name. UI thread only.

#include "core/effects/EffectSettings.h"
#include "ui/app/WindowParts.h"

#include <array>

class QAbstractButton;
class QAbstractSlider;
class QLabel;

namespace sonavel::ui {

struct SongSettingsPanel {
    QAbstractButton& CmdMidi; // "SAVE MODIFY"
    QAbstractButton& Chkequalizer;
    QAbstractButton& Chkrem;
    std::array<QAbstractSlider*, 2> SldMp3;                 // 0 pitch, 1 tempo; never null
    std::array<QAbstractSlider*, core::kEqBandCount> SldEq; // never null
    QAbstractSlider& SldVolume;
    QAbstractSlider& SldTempo;
    QAbstractSlider& Vscroll1;
    QAbstractSlider& Sldvol;
    QLabel& LblPitch;
    // A multitrack song's pitch, tempo, tracks and music effects.
    QAbstractSlider& Hstempo;
    QAbstractSlider& HscrollTempo;
    std::array<QAbstractSlider*, 3> Slider2; // never null
    std::array<QAbstractButton*, 3> Check1;  // never null
    QAbstractButton& Chkphaser;
    QAbstractSlider& Sldphaser1; // "Sldphaser(1)"
    QAbstractButton& ChkRev;
    QAbstractSlider& Sldrev;
    QAbstractSlider* Slider1; // "MASTER"; null while the layout has none

    static SongSettingsPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
