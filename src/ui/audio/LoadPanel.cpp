/*
 * Binds the load button, song display, player buttons and starting controls of a load into one
 * LoadPanel by layout name. The panel refers to the window's controls without owning them, so it
 * must not be used after they are gone.
 */
#include "ui/audio/LoadPanel.h"

#include "ui/widgets/PictureBox.h"
#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QListWidget>

namespace sonavel::ui {

LoadPanel LoadPanel::resolve(const WindowParts& parts) {
    // The order is that of the struct's fields, since values are matched by position. Many
    // neighbours here are plain QWidget or QLabel references, so the compiler would accept two
    // exchanged names and the wrong control would be switched. CmdSolf and SldMp3 are filled as
    // whole groups, while "Slider2(3)" takes a single member of its group.
    return LoadPanel{
        parts.require<QAbstractButton>("CmdCarica"),
        parts.requireMenu("MnuOpenSong"),
        parts.requireAll<SonaButton, core::kTargetCount>("CmdSolf"),
        parts.require<QLabel>("LblFreq"),
        parts.require<QLabel>("LblPrenota"),
        parts.require<PictureBox>("Picture3"),
        parts.require<QListWidget>("LyricsRef"),
        parts.require<QLabel>("LabelSongLength"),
        parts.require<QLabel>("lblTime"),
        parts.require<QAbstractSlider>("Sldposition"),
        parts.require<QWidget>("WindowsMediaPlayer1"),

        parts.require<QWidget>("CmdPlw"),
        parts.require<QWidget>("CmdStw"),
        parts.require<QWidget>("CmdRec"),
        parts.require<QWidget>("Cmd_play"),
        parts.require<QWidget>("BtnMix"),

        parts.requireAll<QAbstractSlider, 2>("SldMp3"),
        parts.require<QAbstractSlider>("Vscroll1"),
        parts.require<QAbstractSlider>("Hstempo"),
        parts.require<QAbstractSlider>("HscrollTempo"),
        parts.require<QAbstractSlider>("SldTempo"),
        parts.require<QAbstractSlider>("Slider2(3)"),
        parts.require<QAbstractSlider>("SldMidi"),
        parts.require<QLabel>("LblTone"),
        parts.require<QLabel>("LblPitch"),
        parts.require<QLabel>("LblToneM"),
        parts.require<QLabel>("Lbltmp"),
        parts.require<QLabel>("LblTempo"),
        parts.require<QLabel>("LbltKTM"),
        parts.require<QAbstractButton>("Chkrem"),
        parts.require<QWidget>("CmdMidi"),
        parts.require<QWidget>("LblMidi"),
        parts.require<QWidget>("CmdOn"),
        parts.require<QWidget>("CmdOff"),
    };
}

} // namespace sonavel::ui
