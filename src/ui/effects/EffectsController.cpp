/*
 * Turns clicks and slider moves on the effects panel into engine calls on the current song's
 * handles, then writes the result to the labels. Effect handles are kept between calls, some here
 * and some in the shared song record, because switching off needs the handle that switching on
 * returned. The session's play steps and hooks enter through the same methods as the user's
 * clicks. Where a reset must not reach the engine twice, the slider's signals are blocked and the
 * handler is called directly.
 */
#include "ui/effects/EffectsController.h"

#include "core/effects/EffectSettings.h"
#include "engine/fx/VocalRemover.h"
#include "ui/app/QtText.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace sonavel::ui {

namespace {
constexpr int kReverbPriority = 0;
constexpr int kCompressorPriority = 1;
constexpr int kEqualiserPriority = 0;
constexpr int kRemoverVolumePriority = 1;
constexpr int kRemoverGainRest = 10;
// Channels count from 0 here, so 9 is MIDI channel 10, the percussion channel of General MIDI.
constexpr int kDrumChannel = 9;
constexpr int kMelodyChannel = 3;
constexpr int kMidiChannels = 16;

QString number(int value) {
    return QString::number(value);
}
} // namespace

EffectsController::EffectsController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_panel(EffectsPanel::resolve(window)), m_ctx(context) {
    const EffectsPanel& p = m_panel;
    // The switches listen to clicked rather than toggled, so setChecked in code, as in RemDefault,
    // does not run the handler again.
    connect(&p.ChkRev, &QAbstractButton::clicked, this, &EffectsController::reverbSwitch);
    connect(&p.Sldrev, &QAbstractSlider::valueChanged, this, &EffectsController::reverbLevelChanged);
    connect(&p.Chkphaser, &QAbstractButton::clicked, this, &EffectsController::compressorSwitch);
    // The slider drives setting 1 when moved; the full set of settings is written once, when the
    // compressor is switched on.
    connect(&p.Sldphaser1, &QAbstractSlider::valueChanged, this, [this] { compressorSetting(1); });
    connect(&p.Chkequalizer, &QAbstractButton::clicked, this, &EffectsController::equaliserSwitch);
    // The lambda copies band, so each slider keeps its own index after the loop ends.
    for (int band = 0; band < core::kEqBandCount; ++band)
        connect(p.SldEq[static_cast<std::size_t>(band)], &QAbstractSlider::valueChanged, this,
                [this, band] { ApplyEqBand(band); });
    connect(&p.CmdReset, &QAbstractButton::clicked, this, &EffectsController::equaliserReset);
    connect(&p.Chkrem, &QAbstractButton::clicked, this, &EffectsController::vocalRemoverSwitch);
    connect(p.SldMp3[0], &QAbstractSlider::valueChanged, this, &EffectsController::audioPitchChanged);
    connect(p.SldMp3[1], &QAbstractSlider::valueChanged, this, &EffectsController::audioTempoChanged);
    connect(&p.SldTempo, &QAbstractSlider::valueChanged, this, &EffectsController::midiTempoChanged);
    connect(&p.Vscroll1, &QAbstractSlider::valueChanged, this, &EffectsController::midiPitchChanged);
    // The names mislead: HscrollTempo sets the pitch of the tracks and Hstempo their tempo.
    connect(&p.HscrollTempo, &QAbstractSlider::valueChanged, this, &EffectsController::ApplyTrackPitch);
    connect(&p.Hstempo, &QAbstractSlider::valueChanged, this, &EffectsController::ApplyTrackTempo);
    connect(&p.Sldvol, &QAbstractSlider::valueChanged, this, &EffectsController::ApplyMidiFontVolume);
    connect(&p.CmdOn, &QAbstractButton::clicked, this, &EffectsController::melodyOn);
    connect(&p.CmdOff, &QAbstractButton::clicked, this, &EffectsController::melodyOff);
    for (QAbstractButton* b : {&p.CmdOn, &p.CmdOff})
        b->setToolTip(QStringLiteral("On/Off Melodia"));
    // QLabel has no clicked signal, so these labels report their clicks through eventFilter.
    for (QLabel* label : {&p.LblPitch, &p.LblTempo, &p.Lbltmp, &p.LblTone, &p.LbltKTM, &p.LblToneM})
        label->installEventFilter(this);

    // The reverb, compressor and equaliser start off; the sliders wait for their switches.
    p.Sldrev.setEnabled(false);
    p.Sldphaser1.setEnabled(false);

    app::Session& session = m_ctx.session;
    session.join(app::PlayStep::PitchPanel, [this] { PreparePitchPanel(PitchPanelKind::Audio); });
    // An effect belongs to the stream it was set on, so a box left ticked has to run the switch
    // again for the stream of the next Play.
    session.join(app::PlayStep::VocalRemover, [this] {
        if (m_panel.Chkrem.isChecked())
            vocalRemoverSwitch();
    });
    app::PlayerHooks& hooks = session.hooks();
    hooks.PreparePitchPanel = [this](bool midi) {
        PreparePitchPanel(midi ? PitchPanelKind::Midi : PitchPanelKind::Audio);
    };
    // Clears the flag alone; the effect and the band panel stay as they are. The next
    // equaliserSwitch then takes the switching-on branch.
    hooks.clearEqualiserFlag = [this] { m_equaliserOn = false; };
}

engine::Handle EffectsController::voiceTrack() const {
    // Entry 1 of the track handles is the voice; the reverb and the equaliser are set on it.
    return m_ctx.song.TrackHandles[1];
}

void EffectsController::reverbSwitch() {
    engine::Engine& e = m_ctx.engine;
    if (m_panel.ChkRev.isChecked()) {
        m_reverbFx = e.channelSetFX(voiceTrack(), engine::FxType::Reverb, kReverbPriority);
        m_panel.Sldrev.setEnabled(true);
        // Called by hand once the effect exists, because enabling the slider emits no valueChanged
        // and the new effect would not get the slider's level.
        reverbLevelChanged();
        m_panel.LblRev.setText(QStringLiteral("On"));
    } else {
        e.channelRemoveFX(voiceTrack(), m_reverbFx);
        // Cleared before the slider goes back, since setValue can run reverbLevelChanged, which
        // then finds an empty handle and not the removed effect.
        m_reverbFx = {};
        m_panel.Sldrev.setEnabled(false);
        m_panel.Sldrev.setValue(core::kReverbLevelOff);
        m_panel.LblRev.setText(QStringLiteral("Off"));
    }
}

void EffectsController::reverbLevelChanged() {
    m_reverbLevel = core::reverbLevel(m_panel.Sldrev.value());
    // The record is read back before the level is changed, so the write starts from the effect's
    // present parameters.
    m_ctx.engine.fxGetParameters(m_reverbFx, m_reverbParams);
    m_reverbParams = core::withReverbLevel(m_reverbParams, m_reverbLevel);
    m_ctx.engine.fxSetParameters(m_reverbFx, m_reverbParams);
}

void EffectsController::compressorSwitch() {
    engine::Engine& e = m_ctx.engine;
    if (m_panel.Chkphaser.isChecked()) {
        m_panel.Sldphaser1.setEnabled(true);
        m_compressorFx =
            e.channelSetFX(m_ctx.song.PlaybackHandle, engine::FxType::Compressor, kCompressorPriority);
        // Must follow channelSetFX, because compressorSetting gives up when it cannot read the
        // effect. All settings are computed from the same slider value.
        for (int index = 0; index < core::kCompressorSettingCount; ++index)
            compressorSetting(index);
        m_panel.LblCompr.setText(QStringLiteral("On"));
    } else {
        e.channelRemoveFX(m_ctx.song.PlaybackHandle, m_compressorFx);
        // The handle is emptied first: the setValue below can call compressorSetting(1), which
        // then stops at its failed read.
        m_compressorFx = {};
        m_panel.Sldphaser1.setEnabled(false);
        m_panel.Sldphaser1.setValue(core::kCompressorGainInitial);
        m_panel.LblCompr.setText(QStringLiteral("Off"));
    }
}

void EffectsController::compressorSetting(int index) {
    engine::CompressorParams record;
    if (!m_ctx.engine.fxGetParameters(m_compressorFx, record))
        return;
    core::applyCompressorSetting(record, index, m_panel.Sldphaser1.value());
    m_ctx.engine.fxSetParameters(m_compressorFx, record);
}

void EffectsController::equaliserSwitch() {
    engine::Engine& e = m_ctx.engine;
    // The flag decides the direction, not the button's checked state, so each call flips the
    // equaliser. A caller that needs a certain state must look at m_equaliserOn first.
    if (m_equaliserOn) {
        e.channelRemoveFX(voiceTrack(), m_ctx.song.EqualiserFx);
        m_ctx.song.EqualiserFx = {};
        m_equaliserOn = false;
        m_panel.PicEq.hide();
        m_panel.Chkequalizer.setText(qs(core::equaliserCaption(false)));
        return;
    }
    m_equaliserOn = true;
    m_panel.PicEq.show();
    m_panel.Chkequalizer.setText(qs(core::equaliserCaption(true)));
    m_ctx.song.EqualiserFx = e.channelSetFX(voiceTrack(), engine::FxType::PeakingEq, kEqualiserPriority);
    // Two passes: the first gives each band its starting record, the second reads it back and puts
    // in the gain from the slider.
    for (int band = 0; band < core::kEqBandCount; ++band)
        e.fxSetParameters(m_ctx.song.EqualiserFx, core::eqBand(band));
    for (int band = 0; band < core::kEqBandCount; ++band)
        ApplyEqBand(band);
}

void EffectsController::ApplyEqBand(int band) {
    // The index also selects a slider from SldEq, so a value outside the range must stop here.
    if (band < 0 || band >= core::kEqBandCount)
        return;
    // Starts from the band's own record, then asks the engine for the present one. Band and gain
    // are written after the read, so they hold whatever the read returned.
    engine::PeakingBand record = core::eqBand(band);
    m_ctx.engine.fxGetParameters(m_ctx.song.EqualiserFx, record);
    record.band = band;
    record.gainDb = core::eqGainDb(m_panel.SldEq[static_cast<std::size_t>(band)]->value());
    m_ctx.engine.fxSetParameters(m_ctx.song.EqualiserFx, record);
}

void EffectsController::equaliserReset() {
    for (int band = 0; band < core::kEqBandCount; ++band) {
        QAbstractSlider* slider = m_panel.SldEq[static_cast<std::size_t>(band)];
        const QSignalBlocker quiet(slider); // applied once below, not twice
        slider->setValue(0);
        // The direct call also covers a slider already at 0, which would emit no signal and leave
        // the effect without the reset.
        ApplyEqBand(band);
    }
}

void EffectsController::vocalRemoverSwitch() {
    engine::Engine& e = m_ctx.engine;
    app::SongRecord& s = m_ctx.song;
    engine::ChannelInfo info;
    // The processor works on the difference between two channels, so a mono stream is refused
    // before anything is changed. A failed query does not count as mono and goes on.
    if (e.channelGetInfo(s.PlaybackHandle, info) && info.chans == 1) {
        m_ctx.dialogs.message(QStringLiteral("Only Stereo "), QStringLiteral("Sonavel"), MessageIcon::Error,
                              MessageButtons::Ok);
        return;
    }
    m_panel.LblRem.show();
    m_panel.Picture6.show();
    e.channelRemoveFX(s.PlaybackHandle, s.EqualiserFx);
    // On a click the box already holds its new state, so unticked means switch off. RemDefault
    // hides again the two controls shown just above.
    if (!m_panel.Chkrem.isChecked()) {
        RemDefault();
        return;
    }
    m_panel.chkAmp.setChecked(true);
    // A second tick on the same stream replaces the processor instead of cancelling twice.
    e.channelRemoveDSP(s.PlaybackHandle, s.VocalRemoverHandle);
    // The callback captures nothing and works on its arguments alone, so it does not depend on
    // this controller's state.
    s.VocalRemoverHandle = e.channelSetDSP(
        s.PlaybackHandle,
        [](float* samples, std::uint32_t frames, std::uint32_t chans) {
            engine::VocalRemoverDsp(samples, frames, chans);
        },
        0);
    equaliserSwitch();
    // The earlier volume stage goes first, so that running the switch twice on one stream does not
    // stack two of them.
    e.channelRemoveFX(s.PlaybackHandle, m_removerVolumeFx);
    m_removerVolumeFx = e.channelSetFX(s.PlaybackHandle, engine::FxType::Volume, kRemoverVolumePriority);
}

// Puts the remover's controls back to rest and takes its effects off the stream. Unticking the box
// here emits no clicked, so vocalRemoverSwitch is not entered again when it is the caller.
void EffectsController::RemDefault() {
    engine::Engine& e = m_ctx.engine;
    app::SongRecord& s = m_ctx.song;
    m_panel.Chkrem.setChecked(false);
    m_panel.vcompr0.setValue(kRemoverGainRest);
    m_panel.chkAmp.setChecked(false);
    e.channelRemoveDSP(s.PlaybackHandle, s.VocalRemoverHandle);
    s.VocalRemoverHandle = {};
    e.channelRemoveFX(s.PlaybackHandle, s.EqualiserFx);
    e.channelRemoveFX(s.PlaybackHandle, m_removerVolumeFx);
    m_removerVolumeFx = {};
    m_panel.Picture6.hide();
    m_panel.LblRem.hide();
}

// Resets the sliders of all three song kinds, whichever is asked for, and then shows the group of
// the given kind. Nothing is left over from the last song when the kind changes.
void EffectsController::PreparePitchPanel(PitchPanelKind kind) {
    EffectsPanel& p = m_panel;
    const auto reset = [](QAbstractSlider& slider, int value, QLabel& label, const QString& text) {
        const QSignalBlocker quiet(&slider); // a reset, not a user's change: no engine call
        slider.setValue(value);
        // The label is set by hand because the blocked signal would otherwise have updated it.
        label.setText(text);
    };
    reset(*p.SldMp3[0], 0, p.LblTone, QStringLiteral("0"));
    reset(*p.SldMp3[1], 0, p.Lbltmp, QStringLiteral("0%"));
    reset(p.Vscroll1, 0, p.LblPitch, QStringLiteral("0"));
    // This slider rests at its own neutral value, not at 0, though its label reads 0%.
    reset(p.SldTempo, core::kMidiTempoNeutral, p.LblTempo, QStringLiteral("0%"));
    m_equaliserOn = false;
    p.PicEq.hide();
    for (int band = 0; band < core::kEqBandCount; ++band) {
        QAbstractSlider* slider = p.SldEq[static_cast<std::size_t>(band)];
        const QSignalBlocker quiet(slider);
        slider->setValue(0);
        // ApplyEqBand does not look at m_equaliserOn, so the flat gain is sent to the recorded
        // effect although the flag was cleared above.
        ApplyEqBand(band);
    }
    reset(p.Hstempo, 0, p.LbltKTM, QStringLiteral("0%"));
    reset(p.HscrollTempo, 0, p.LblToneM, QStringLiteral("0"));

    const auto showGroup = [](std::initializer_list<QWidget*> group, bool on) {
        for (QWidget* w : group)
            w->setVisible(on);
    };
    // The kind matches one of the three conditions, so one group is shown and the other two are
    // hidden.
    showGroup({p.SldMp3[0], &p.LblTone, p.SldMp3[1], &p.Lbltmp}, kind == PitchPanelKind::Audio);
    showGroup({&p.Vscroll1, &p.LblPitch, &p.SldTempo, &p.LblTempo}, kind == PitchPanelKind::Midi);
    showGroup({&p.Hstempo, &p.LbltKTM, &p.HscrollTempo, &p.LblToneM}, kind == PitchPanelKind::Multitrack);
}

bool EffectsController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease)
        if (const auto* label = qobject_cast<const QLabel*>(watched))
            valueLabelClicked(*label);
    // The release is passed on after the reset, so the label still handles its own event.
    return QObject::eventFilter(watched, event);
}

// Finds the slider by comparing the label's address with the panel's members; a label that is not
// one of the six changes nothing.
void EffectsController::valueLabelClicked(const QLabel& label) {
    EffectsPanel& p = m_panel;
    // The slider goes back quietly and is then applied once, moved or not.
    const auto neutral = [](QAbstractSlider& slider, int value) {
        const QSignalBlocker quiet(&slider);
        slider.setValue(value);
    };
    if (&label == &p.LblPitch) {
        neutral(p.Vscroll1, 0);
        midiPitchChanged();
    } else if (&label == &p.LblTempo) {
        neutral(p.SldTempo, core::kMidiTempoNeutral);
        midiTempoChanged();
    } else if (&label == &p.Lbltmp) {
        neutral(*p.SldMp3[1], 0);
        audioTempoChanged();
    } else if (&label == &p.LblTone) {
        neutral(*p.SldMp3[0], 0);
        audioPitchChanged();
    } else if (&label == &p.LbltKTM) {
        neutral(p.Hstempo, 0);
        ApplyTrackTempo();
    } else if (&label == &p.LblToneM) {
        neutral(p.HscrollTempo, 0);
        ApplyTrackPitch();
    }
}

void EffectsController::audioTempoChanged() {
    const int value = m_panel.SldMp3[1]->value();
    // The raw slider value goes out as the percentage; wholePart shapes just the label here,
    // whereas ApplyTrackTempo sends the value after wholePart.
    m_ctx.engine.channelSetAttribute(m_ctx.song.PlaybackHandle, engine::Attribute::TempoPercent,
                                     static_cast<float>(value));
    m_panel.Lbltmp.setText(number(core::wholePart(value)) + QLatin1Char('%'));
}

void EffectsController::audioPitchChanged() {
    // The live pitch of an audio song comes from the chosen target; this slider only reads out.
    m_panel.LblTone.setText(number(core::wholePart(m_panel.SldMp3[0]->value())));
}

void EffectsController::midiTempoChanged() {
    const double value = m_panel.SldTempo.value();
    // Stored before ApplyMidiTempoFactor, which reads it from there. Passing false keeps the base
    // tempo already read, so repeated moves scale the song's own tempo and do not build on each
    // other.
    m_ctx.startup.MidiTempoFactor = core::midiTempoFactor(value, m_panel.SldTempo.maximum());
    ApplyMidiTempoFactor(false);
    m_panel.LblTempo.setText(qs(core::midiTempoLabel(value, m_panel.SldTempo.maximum())));
}

void EffectsController::midiPitchChanged() {
    const int parameter = core::midiTransposeParameter(m_panel.Vscroll1.value());
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        // Percussion notes select instruments rather than pitches, so transposing them would swap
        // the drums. The other 15 channels get the event.
        if (channel != kDrumChannel)
            m_ctx.engine.midiStreamEvent(m_ctx.song.PlaybackHandle, channel, engine::MidiEventType::Transpose,
                                         static_cast<std::uint32_t>(parameter));
    }
    // Shows the distance from neutral: a parameter two above kMidiTransposeNeutral reads 2.
    m_panel.LblPitch.setText(number(parameter - core::kMidiTransposeNeutral));
}

// Scales the remembered base, not the stream's present tempo. Pass true after the stream has been
// replaced, or the base of the earlier song is used.
void EffectsController::ApplyMidiTempoFactor(bool refresh) {
    engine::Engine& e = m_ctx.engine;
    const engine::Handle stream = m_ctx.song.PlaybackHandle;
    // A base never read would scale a tempo of 0: read the song's own tempo first.
    if (refresh || m_midiBaseTempo <= 0)
        m_midiBaseTempo = e.midiStreamGetEvent(stream, 0, engine::MidiEventType::Tempo);
    if (m_midiBaseTempo <= 0)
        return; // no MIDI stream plays
    // The tempo is a duration, so a smaller factor plays faster: a base of 500000 with factor 0.8
    // sends 400000, which is 150 beats a minute instead of 120. Reading back the scaled value and
    // applying 0.8 again would give 320000.
    const auto scaled = std::llround(m_ctx.startup.MidiTempoFactor * static_cast<double>(m_midiBaseTempo));
    e.midiStreamEvent(stream, 0, engine::MidiEventType::Tempo, static_cast<std::uint32_t>(scaled));
}

void EffectsController::ApplyMidiFontVolume() {
    const float volume = core::midiFontVolume(m_panel.Sldvol.value());
    m_ctx.engine.midiFontSetVolume(m_ctx.startup.SoundFontHandle, volume);
    // The display runs at ten times the engine's volume, so 0.5 reads 5.
    m_panel.TextR.setText(QString::number(static_cast<double>(10.0f * volume)));
}

void EffectsController::melodyOn() {
    m_panel.CmdOn.hide();
    m_panel.CmdOff.show();
    m_panel.CmdOff.setEnabled(true);
    // Switching on goes to 127, the highest MIDI value, and does not bring back a level set
    // earlier through setMelodyVolume.
    m_melodyVolume = 127;
    m_ctx.engine.midiStreamEvent(m_ctx.song.PlaybackHandle, kMelodyChannel, engine::MidiEventType::Volume,
                                 static_cast<std::uint32_t>(m_melodyVolume));
}

// The two buttons share one place in turn: the visible one offers the opposite of the present
// state.
void EffectsController::melodyOff() {
    m_panel.CmdOff.hide();
    m_melodyVolume = 0;
    m_panel.CmdOn.show();
    m_panel.CmdOn.setEnabled(true);
    m_ctx.engine.midiStreamEvent(m_ctx.song.PlaybackHandle, kMelodyChannel, engine::MidiEventType::Volume, 0);
}

void EffectsController::ApplyTrackPitch() {
    const int semitones = core::wholePart(m_panel.HscrollTempo.value());
    // Stops after three tracks even if TrackCount is larger. With no tracks the loop does nothing
    // and just the label follows the slider.
    for (int track = 0; track < m_ctx.song.TrackCount && track < 3; ++track)
        m_ctx.engine.channelSetAttribute(m_ctx.song.TrackHandles[static_cast<std::size_t>(track)],
                                         engine::Attribute::TempoPitch, static_cast<float>(semitones));
    m_panel.LblToneM.setText(number(semitones));
}

void EffectsController::ApplyTrackTempo() {
    engine::Engine& e = m_ctx.engine;
    const int percent = core::wholePart(m_panel.Hstempo.value());
    for (int track = 0; track < m_ctx.song.TrackCount && track < 3; ++track)
        e.channelSetAttribute(m_ctx.song.TrackHandles[static_cast<std::size_t>(track)],
                              engine::Attribute::TempoPercent, static_cast<float>(percent));
    m_panel.LbltKTM.setText(number(percent) + QLatin1Char('%'));
    const engine::Handle first = m_ctx.song.TrackHandles[0];
    // The first track's length stands for the whole song. A negative result means the conversion
    // failed, and lblTime then keeps its text.
    const double seconds = e.channelBytes2Seconds(first, e.channelGetLength(first));
    if (m_ctx.song.TrackCount > 0 && seconds >= 0)
        m_panel.lblTime.setText(qs(core::multitrackTimeLabel(percent, std::round(seconds))));
}

} // namespace sonavel::ui
