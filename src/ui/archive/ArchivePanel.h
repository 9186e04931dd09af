#pragma once
// What the multitrack archive branch touches, as typed controls resolved from the layout once
// when the archive controller starts: the song-kind labels, the track volume sliders and
// audible boxes, the information labels, and the player, pitch, tempo and effect controls the
// branch shows, hides or sets. A missing name stops the program at start-up with its name.
// UI thread only.

#include "core/archive/ArchiveTracks.h"
#include "ui/app/WindowParts.h"

#include <array>

class QAbstractButton;
class QAbstractSlider;
class QAction;
class QCheckBox;
class QLabel;

namespace sonavel::ui {

class PictureBox;

struct ArchivePanel {
    static constexpr std::size_t kTracks = core::kMaxArchiveTracks;

    // Song kind and lyrics.
    QLabel& LblKZB;
    QLabel& LblMp3;
    QLabel& LblMidi;
    QAbstractButton& Chkrem;
    PictureBox& Picture3;
    // Effects of a multitrack song.
    QAbstractButton& Chkphaser;
    QAbstractButton& ChkRev;
    QLabel& LblComp;
    QAbstractSlider& Sldphaser1; // "Sldphaser(1)"
    QAbstractSlider& Sldrev;
    // Pitch and tempo groups and the volume sliders the branch shows or hides.
    QAbstractSlider& HscrollTempo;
    QLabel& LblToneM;
    QAbstractSlider& Hstempo;
    QAbstractSlider& SldTempo;
    QAbstractSlider& Vscroll1;
    QLabel& LblPitch;
    QAbstractSlider& SldMp3Tempo; // "SldMp3(1)"
    QLabel& LblTone;
    QAbstractSlider& SldVolume;
    QAbstractSlider& Sldvol;
    // Player.
    QAbstractSlider& Sldposition;
    QLabel& lblTime;
    QLabel& LabelSongLength;
    QWidget& CmdPlw;
    QWidget& CmdStw;
    QWidget& CmdPause;
    QWidget& CmdMidi;
    QWidget& BtnMix;
    QAction& wavp3;
    // Tracks.
    std::array<QAbstractSlider*, kTracks> Slider2; // never null
    std::array<QCheckBox*, kTracks> Check1;        // never null
    // Information labels: KZBTitle, KZBArtista, KZBEditore, KZBDisco, KZBTono.
    std::array<QLabel*, 5> KZBLabels; // never null

    static ArchivePanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
