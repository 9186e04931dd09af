/*
 * Binds the target selection controls by their layout names. The initialiser matches by position,
 * so its order must follow the field order of the struct; the reference fields must be bound at
 * construction.
 */
#include "ui/tuning/TargetPanel.h"

#include "ui/widgets/SonaButton.h"

#include <QLabel>
#include <QSlider>

namespace sonavel::ui {

TargetPanel TargetPanel::resolve(const WindowParts& parts) {
    return TargetPanel{parts.requireAll<SonaButton, core::kTargetCount>("CmdSolf"),
                       parts.requireAll<SonaButton, kReferenceCount>("Cmd_432M"),
                       parts.requireAll<QWidget, 2>("Img432"),
                       parts.require<SonaButton>("Cmd_Default"),
                       parts.require<QLabel>("LblFreq"),
                       parts.require<QLabel>("LblPitch"),
                       parts.require<QSlider>("Vscroll1")};
}

} // namespace sonavel::ui
