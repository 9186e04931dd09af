#include "ui/tuning/TargetController.h"

#include "core/audio/SongKind.h"
#include "core/healing/InfoTexts.h"
#include "core/tuning/PitchShift.h"
#include "core/tuning/SolfeggioTargets.h"
#include "ui/app/WindowParts.h"
#include "ui/widgets/Look.h"
#include "ui/widgets/SonaButton.h"

#include <QLabel>
#include <QSlider>

#include <array>

namespace sonavel::ui {

namespace {
struct Reference {
    int fineTune;
    const char* text;
    double audioOffset;
};
constexpr std::array<Reference, 3> kReferences{{
    {5632, "432", core::kReference432Offset},
    {8192, "440", core::kReference440Offset},
    {9472, "528", core::kReference528Offset},
}};
constexpr int kDrumChannel = 9;

std::string targetName(int i) {
    return "CmdSolf(" + std::to_string(i) + ")";
}
} // namespace

TargetController::TargetController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context) {
    for (int i = 0; i < static_cast<int>(core::kTargetCount); ++i) {
        if (auto* b = m_window.control<SonaButton>(targetName(i)))
            connect(b, &SonaButton::clicked, this, [this, i] { pressTarget(i); });
    }
    for (int i = 0; i < 3; ++i) {
        if (auto* b = m_window.control<SonaButton>("Cmd_432M(" + std::to_string(i) + ")"))
            connect(b, &SonaButton::clicked, this, [this, i] { pressReference(i); });
    }
    if (auto* b = m_window.control<SonaButton>("Cmd_Default"))
        connect(b, &SonaButton::clicked, this, &TargetController::pressDefault);

    // Button 0 wears the control's default face until the first target press.
    if (auto* first = m_window.control<SonaButton>(targetName(0)))
        first->setBackColour(std::nullopt);
    // Only the 285 Hz button explains itself.
    if (auto* b = m_window.control<SonaButton>(targetName(1)))
        b->setToolTip(QString::fromStdString(core::infoText(2)));

    m_updatePitchLabel = [this] {
        auto* label = m_window.control<QLabel>("LblPitch");
        auto* slider = m_window.control<QSlider>("Vscroll1");
        if (label && slider)
            label->setText(QString::number(slider->value()));
    };
}

void TargetController::repaintTargets() {
    for (int i = 0; i < static_cast<int>(core::kTargetCount); ++i) {
        if (auto* b = m_window.control<SonaButton>(targetName(i)))
            b->setBackColour(toQColor(core::kTargetNormal));
    }
}

void TargetController::pressTarget(int index) {
    if (index < 0 || index >= static_cast<int>(core::kTargetCount))
        return;
    repaintTargets();
    if (m_ctx.song.AudioBusy)
        return;
    const auto& row = core::solfeggioTargets()[static_cast<std::size_t>(index)];
    m_ctx.tuning.SelectedPitchOffset = row.offset;
    m_ctx.tuning.SelectedTargetIndex = static_cast<std::int16_t>(index);
    if (auto* label = m_window.control<QLabel>("LblFreq")) {
        label->setHidden(false);
        label->setText(QString::fromUtf8(row.freqText.data(), static_cast<qsizetype>(row.freqText.size())));
    }
}

void TargetController::showReferencePictures(int index) {
    QWidget* first = m_window.control("Img432(0)");
    QWidget* second = m_window.control("Img432(1)");
    if (first)
        first->setHidden(index != 0);
    if (second)
        second->setHidden(index == 0);
}

void TargetController::pressReference(int index) {
    if (index < 0 || index >= static_cast<int>(kReferences.size()))
        return;
    const Reference& ref = kReferences[static_cast<std::size_t>(index)];
    m_ctx.tuning.MidiFineTune = ref.fineTune;
    m_ctx.tuning.ReferenceTuningText = ref.text;
    showReferencePictures(index);

    if (!core::hasAudioEnding(m_ctx.song.CurrentSongPath)) {
        for (int channel = 0; channel < 16; ++channel) {
            if (channel != kDrumChannel && m_sendFineTune)
                m_sendFineTune(m_ctx.song.PlaybackHandle, channel, m_ctx.tuning.MidiFineTune);
        }
        if (m_updatePitchLabel)
            m_updatePitchLabel();
        return;
    }

    m_ctx.tuning.SelectedPitchOffset = ref.audioOffset;
    if (index == 0) {
        // Retune the effect already on the stream; adding a second one would shift twice.
        if (!core::updatePitchShift(m_ctx.engine, m_ctx.song.PitchFxHandle, ref.audioOffset))
            m_ctx.song.PitchFxHandle =
                core::setPitchShift(m_ctx.engine, m_ctx.song.PlaybackHandle, ref.audioOffset);
    } else {
        core::updatePitchShift(m_ctx.engine, m_ctx.song.PitchFxHandle, ref.audioOffset);
    }
}

void TargetController::pressDefault() {
    m_ctx.tuning.DefaultToneFlag = true;
}

} // namespace sonavel::ui
