/*
 * Looks up the archive branch's controls by their layout names and binds them into one
 * ArchivePanel. The result holds references and pointers, not copies, so it is usable only while
 * the window's controls exist. The lookups run from top to bottom, because a braced initialiser is
 * evaluated in order.
 */
#include "ui/archive/ArchivePanel.h"

#include "ui/widgets/PictureBox.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QLabel>

namespace sonavel::ui {

ArchivePanel ArchivePanel::resolve(const WindowParts& parts) {
    // Values reach the fields by position, so this order must match the declarations in the
    // struct. Two neighbours of one type, such as Hstempo and SldTempo, could be swapped without a
    // compile error. A name like "SldMp3(1)" picks one numbered control, while requireAll takes
    // the bare name and fills a whole array.
    return ArchivePanel{
        parts.require<QLabel>("LblKZB"),
        parts.require<QLabel>("LblMp3"),
        parts.require<QLabel>("LblMidi"),
        parts.require<QAbstractButton>("Chkrem"),
        parts.require<PictureBox>("Picture3"),

        parts.require<QAbstractButton>("Chkphaser"),
        parts.require<QAbstractButton>("ChkRev"),
        parts.require<QLabel>("LblComp"),
        parts.require<QAbstractSlider>("Sldphaser(1)"),
        parts.require<QAbstractSlider>("Sldrev"),

        parts.require<QAbstractSlider>("HscrollTempo"),
        parts.require<QLabel>("LblToneM"),
        parts.require<QAbstractSlider>("Hstempo"),
        parts.require<QAbstractSlider>("SldTempo"),
        parts.require<QAbstractSlider>("Vscroll1"),
        parts.require<QLabel>("LblPitch"),
        parts.require<QAbstractSlider>("SldMp3(1)"),
        parts.require<QLabel>("LblTone"),
        parts.require<QAbstractSlider>("SldVolume"),
        parts.require<QAbstractSlider>("Sldvol"),

        parts.require<QAbstractSlider>("Sldposition"),
        parts.require<QLabel>("lblTime"),
        parts.require<QLabel>("LabelSongLength"),
        parts.require<QWidget>("CmdPlw"),
        parts.require<QWidget>("CmdStw"),
        parts.require<QWidget>("CmdPause"),
        parts.require<QWidget>("CmdMidi"),
        parts.require<QWidget>("BtnMix"),
        parts.requireMenu("wavp3"),

        parts.requireAll<QAbstractSlider, kTracks>("Slider2"),
        parts.requireAll<QCheckBox, kTracks>("Check1"),
        {&parts.require<QLabel>("KZBTitle"), &parts.require<QLabel>("KZBArtista"),
         &parts.require<QLabel>("KZBEditore"), &parts.require<QLabel>("KZBDisco"),
         &parts.require<QLabel>("KZBTono")},
    };
}

} // namespace sonavel::ui
