/*
 * Builds the shell's panel by looking up each control in the window by its layout name, and fails
 * with MissingPart at the first one absent.
 */
#include "ui/app/ShellPanel.h"

#include "ui/widgets/PictureBox.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace sonavel::ui {

ShellPanel ShellPanel::resolve(const WindowParts& parts) {
    // The values are positional and must follow the order of the struct's fields; two exchanged
    // QWidget names would still compile.
    return ShellPanel{
        parts.require<PictureBox>("Picture1"),     parts.require<PictureBox>("Picture3"),
        parts.require<PictureBox>("Picture5"),     parts.require<QWidget>("Picture2"),
        parts.require<QWidget>("Picture6"),        parts.require<QWidget>("LblRem"),
        parts.require<QLabel>("LblFreq"),          parts.require<QRadioButton>("OptTime(0)"),
        parts.require<QCheckBox>("Check1(3)"),     parts.require<QAbstractSlider>("Slider2(3)"),
        parts.require<QAbstractSlider>("SldMidi"), parts.require<QWidget>("cmdplaystop"),
        parts.require<QComboBox>("cmbInput"),
    };
}

} // namespace sonavel::ui
