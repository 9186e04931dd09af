#include "ui/tuning/OutputPanel.h"

#include "ui/widgets/ConvertedPlayer.h"
#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QLabel>

#include <string>

namespace sonavel::ui {

OutputPanel OutputPanel::resolve(const WindowParts& parts) {
    std::array<SonaButton*, core::kTargetCount> targets{};
    for (std::size_t i = 0; i < targets.size(); ++i)
        targets[i] = &parts.require<SonaButton>("CmdSolf(" + std::to_string(i) + ")");
    return OutputPanel{parts.require<QAbstractButton>("CmdOut"),
                       parts.require<ConvertedPlayer>("WindowsMediaPlayer1"), targets,
                       parts.require<QLabel>("LblFreq"), parts.require<QWidget>("CmdPlw")};
}

} // namespace sonavel::ui
