/*
 * Turns presses on the target and reference buttons into the tuning values that the rest of the
 * program shares through the context. pressTarget only records an offset and an index for a later
 * conversion, while pressReference also retunes the current song at once. For that it takes one of
 * two ways: fine-tune messages per channel, or the pitch effect on the audio stream.
 */
#include "ui/tuning/TargetController.h"

#include "core/audio/SongKind.h"
#include "core/healing/InfoTexts.h"
#include "core/tuning/PitchShift.h"
#include "core/tuning/SolfeggioTargets.h"
#include "ui/widgets/Look.h"
#include "ui/widgets/SonaButton.h"

#include <QLabel>
#include <QSlider>

#include <array>

namespace sonavel::ui {

namespace {
// One reference pitch in both forms: fineTune goes to the MIDI channels, audioOffset to the pitch
// effect.
struct Reference {
    int fineTune;
    const char* text;
    double audioOffset;
};
// Rows follow the order of the Cmd_432M buttons, and index 0 must stay 432 because pressReference
// and showReferencePictures treat it specially.
constexpr std::array<Reference, 3> kReferences{{
    {5632, "432", core::kReference432Offset},
    {8192, "440", core::kReference440Offset},
    {9472, "528", core::kReference528Offset},
}};
// Channels count from 0 here, so 9 is MIDI channel 10, the percussion channel of General MIDI.
constexpr int kDrumChannel = 9;

} // namespace

TargetController::TargetController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_panel(TargetPanel::resolve(window)), m_ctx(context) {
    // The index is captured by value, so each button keeps its own number after the loop.
    for (std::size_t i = 0; i < m_panel.CmdSolf.size(); ++i)
        connect(m_panel.CmdSolf[i], &SonaButton::clicked, this,
                [this, i] { pressTarget(static_cast<int>(i)); });
    for (std::size_t i = 0; i < m_panel.Cmd_432M.size(); ++i)
        connect(m_panel.Cmd_432M[i], &SonaButton::clicked, this,
                [this, i] { pressReference(static_cast<int>(i)); });
    connect(&m_panel.Cmd_Default, &SonaButton::clicked, this, &TargetController::pressDefault);

    // Button 0 wears the control's default face until the first target press.
    m_panel.CmdSolf[0]->setBackColour(std::nullopt);
    // Only the 285 Hz button explains itself.
    m_panel.CmdSolf[1]->setToolTip(QString::fromStdString(core::infoText(2)));

    m_updatePitchLabel = [this] { m_panel.LblPitch.setText(QString::number(m_panel.Vscroll1.value())); };
}

void TargetController::repaintTargets() {
    for (SonaButton* b : m_panel.CmdSolf)
        b->setBackColour(toQColor(core::kTargetNormal));
}

void TargetController::pressTarget(int index) {
    if (index < 0 || index >= static_cast<int>(core::kTargetCount))
        return;
    repaintTargets();
    // A running conversion keeps the selection it was started with.
    if (m_ctx.song.AudioBusy)
        return;
    const auto& row = core::solfeggioTargets()[static_cast<std::size_t>(index)];
    m_ctx.tuning.SelectedPitchOffset = row.offset;
    m_ctx.tuning.SelectedTargetIndex = static_cast<std::int16_t>(index);
    m_panel.LblFreq.setHidden(false);
    m_panel.LblFreq.setText(
        QString::fromUtf8(row.freqText.data(), static_cast<qsizetype>(row.freqText.size())));
}

void TargetController::showReferencePictures(int index) {
    m_panel.Img432[0]->setHidden(index != 0);
    m_panel.Img432[1]->setHidden(index == 0);
}

void TargetController::pressReference(int index) {
    if (index < 0 || index >= static_cast<int>(kReferences.size()))
        return;
    const Reference& ref = kReferences[static_cast<std::size_t>(index)];
    m_ctx.tuning.MidiFineTune = ref.fineTune;
    m_ctx.tuning.ReferenceTuningText = ref.text;
    showReferencePictures(index);

    // A song without an audio ending is retuned channel by channel and returns before
    // SelectedPitchOffset or the effect is touched.
    if (!core::hasAudioEnding(m_ctx.song.CurrentSongPath)) {
        for (int channel = 0; channel < 16; ++channel) {
            if (channel != kDrumChannel && m_sendFineTune)
                m_sendFineTune(m_ctx.song.PlaybackHandle, channel, m_ctx.tuning.MidiFineTune);
        }
        if (m_updatePitchLabel)
            m_updatePitchLabel();
        return;
    }

    // ConvertController reads this same field, so a reference press replaces the offset stored by
    // pressTarget.
    m_ctx.tuning.SelectedPitchOffset = ref.audioOffset;
    if (index == 0) {
        // Retune the effect already on the stream; adding a second one would shift twice.
        if (!core::updatePitchShift(m_ctx.engine, m_ctx.song.PitchFxHandle, ref.audioOffset))
            m_ctx.song.PitchFxHandle =
                core::setPitchShift(m_ctx.engine, m_ctx.song.PlaybackHandle, ref.audioOffset);
    } else {
        // Only index 0 creates an effect; here a failed update leaves PitchFxHandle as it was.
        core::updatePitchShift(m_ctx.engine, m_ctx.song.PitchFxHandle, ref.audioOffset);
    }
}

// Only raises the flag; nothing is retuned in this call.
void TargetController::pressDefault() {
    m_ctx.tuning.DefaultToneFlag = true;
}

} // namespace sonavel::ui
