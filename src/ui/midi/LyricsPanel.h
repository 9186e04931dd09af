#pragma once
// The lyrics picture and the two lyric timers as typed parts, resolved from the layout once
// when the lyrics controller starts; a missing name stops the program at start-up with its
// name. UI thread only.

#include "ui/app/WindowParts.h"

class QTimer;

namespace sonavel::ui {

class PictureBox;

struct LyricsPanel {
    PictureBox& Picture3;
    QTimer& Timer1;     // the highlight's clock
    QTimer& tmrSYLTmp3; // the audio position clock of the lyrics

    static LyricsPanel resolve(const WindowParts& parts);
};

} // namespace sonavel::ui
