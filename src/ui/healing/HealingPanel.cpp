#include "ui/healing/HealingPanel.h"

#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>

#include <string>

namespace sonavel::ui {

namespace {
std::string indexed(const char* name, std::size_t i) {
    return std::string(name) + "(" + std::to_string(i) + ")";
}

template <class T, std::size_t N> std::array<T*, N> resolveAll(const WindowParts& parts, const char* name) {
    std::array<T*, N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out[i] = &parts.require<T>(indexed(name, i));
    return out;
}
} // namespace

HealingPanel HealingPanel::resolve(const WindowParts& parts) {
    constexpr std::size_t kSounds = core::HealingSession::kSoundCount;
    return HealingPanel{
        resolveAll<QAbstractButton, kSounds>(parts, "CmdJngle"),
        resolveAll<QAbstractButton, kSounds>(parts, "OptTime"),
        resolveAll<QWidget, kSounds>(parts, "ImgNote"),
        resolveAll<SonaButton, core::kTargetCount>(parts, "CmdSolf"),
        parts.require<QAbstractButton>("CmdStopJ"),
        parts.require<QSlider>("Sld_Jng"),
        parts.require<QLabel>("LblSoundM"),
        parts.require<QLabel>("LblSoundS"),
        parts.require<QWidget>("Picture2"),
    };
}

} // namespace sonavel::ui
