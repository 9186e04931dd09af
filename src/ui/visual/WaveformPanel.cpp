/*
 * Binds both picture boxes by layout name, in the order of the fields.
 */
#include "ui/visual/WaveformPanel.h"

#include "ui/widgets/PictureBox.h"

namespace sonavel::ui {

WaveformPanel WaveformPanel::resolve(const WindowParts& parts) {
    return WaveformPanel{parts.require<PictureBox>("Picture1"), parts.require<PictureBox>("Picture5")};
}

} // namespace sonavel::ui
