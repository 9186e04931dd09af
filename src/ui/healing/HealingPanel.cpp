/*
 * Gathers the column's controls by layout name and type, with the numbered ones as arrays whose
 * sizes come from the core constants.
 */
#include "ui/healing/HealingPanel.h"

#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

namespace sonavel::ui {

HealingPanel HealingPanel::resolve(const WindowParts& parts) {
    constexpr std::size_t kSounds = core::HealingSession::kSoundCount;
    // Values are matched to members by position: exchanging "CmdJngle" with "OptTime" would still
    // compile.
    return HealingPanel{
        parts.requireAll<QAbstractButton, kSounds>("CmdJngle"),
        parts.requireAll<QAbstractButton, kSounds>("OptTime"),
        parts.requireAll<QWidget, kSounds>("ImgNote"),
        parts.requireAll<SonaButton, core::kTargetCount>("CmdSolf"),
        parts.require<QAbstractButton>("CmdStopJ"),
        parts.require<QSlider>("Sld_Jng"),
        parts.require<QLabel>("LblSoundM"),
        parts.require<QLabel>("LblSoundS"),
        parts.require<QWidget>("Picture2"),
    };
}

} // namespace sonavel::ui
