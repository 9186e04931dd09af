/*
 * Binds the controls of the converted-files command to typed references by their layout names.
 */
#include "ui/tuning/OutputPanel.h"

#include "ui/widgets/ConvertedPlayer.h"
#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QLabel>

#include <string>

namespace sonavel::ui {

OutputPanel OutputPanel::resolve(const WindowParts& parts) {
    // requireAll returns the target buttons as one array of kTargetCount pointers, so runOutput
    // can simply loop over them.
    const auto targets = parts.requireAll<SonaButton, core::kTargetCount>("CmdSolf");
    return OutputPanel{parts.require<QAbstractButton>("CmdOut"),
                       parts.require<ConvertedPlayer>("WindowsMediaPlayer1"), targets,
                       parts.require<QLabel>("LblFreq"), parts.require<QWidget>("CmdPlw")};
}

} // namespace sonavel::ui
