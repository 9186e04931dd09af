#pragma once
// What the archive mixdown (BtnMix) touches, as typed controls resolved from the layout once
// when the mixdown controller starts. A missing name stops the program at start-up with its
// name. UI thread only.

#include "core/archive/ArchiveTracks.h"
#include "ui/app/WindowParts.h"

#include <array>

class QAbstractButton;
class QAbstractSlider;
class QAction;
class QCheckBox;
class QLabel;

namespace sonavel::ui {

struct MixdownPanel {
    static constexpr std::size_t kTracks = core::kMaxArchiveTracks;

    QAbstractButton& BtnMix;
    std::array<QAbstractSlider*, kTracks> Slider2; // never null
    std::array<QCheckBox*, kTracks> Check1;        // never null
    QAbstractSlider& Pbregg;                       // the progress of the mix, 0-100
    QLabel& lblPos;
    QAction& mnutil; // "Info Solfeggio Frequency"

    static MixdownPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
