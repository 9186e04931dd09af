#pragma once
// The effects panel's handlers: the voice reverb and equaliser on the voice track, the music
// compressor and the vocal remover on the playing stream, and the pitch and tempo sliders of
// the three song kinds. It joins an audio song's Play (the panel is prepared before the
// stream opens, the vocal remover follows the user onto each new stream) and the MIDI load.
// Effect calls on a stale or missing channel fail inside the engine and change only labels.
// Created by the main window; UI thread only.

#include "engine/fx/EffectRecords.h"
#include "ui/app/ShellContext.h"
#include "ui/effects/EffectsPanel.h"

#include <QObject>

namespace sonavel::ui {

enum class PitchPanelKind { Audio, Midi, Multitrack };

class EffectsController : public QObject {
    Q_OBJECT
public:
    EffectsController(WindowParts& window, ShellContext& context);

    void reverbSwitch();       // ChkRev click
    void reverbLevelChanged(); // Sldrev change
    void compressorSwitch();   // Chkphaser click
    void compressorSetting(int index);
    void equaliserSwitch(); // Chkequalizer press
    void ApplyEqBand(int band);
    void equaliserReset();     // CmdReset press
    void vocalRemoverSwitch(); // Chkrem click
    void RemDefault();
    void PreparePitchPanel(PitchPanelKind kind);
    void ApplyTrackPitch();
    void ApplyTrackTempo();
    // MIDI songs: the tempo scale, the sound-font volume and the melody channel.
    void ApplyMidiTempoFactor(bool refresh);
    void ApplyMidiFontVolume();
    void melodyOn();  // CmdOn press
    void melodyOff(); // CmdOff press
    int melodyVolume() const { return m_melodyVolume; }
    // MelodyVolume as the melody slider sets it; sent to the stream by whoever sets it.
    void setMelodyVolume(int volume) { m_melodyVolume = volume; }
    // MidiBaseTempo: the MIDI stream's own tempo last read, us per quarter note (0 = none yet).
    std::int64_t midiBaseTempo() const { return m_midiBaseTempo; }

    // A click on a value label puts its slider back to neutral and applies it.
    void valueLabelClicked(const QLabel& label);

    bool equaliserOn() const { return m_equaliserOn; }
    engine::FxHandle reverbFx() const { return m_reverbFx; }
    engine::FxHandle compressorFx() const { return m_compressorFx; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void audioTempoChanged();
    void audioPitchChanged();
    void midiTempoChanged();
    void midiPitchChanged();
    engine::Handle voiceTrack() const;

    EffectsPanel m_panel;
    ShellContext& m_ctx;

    engine::FxHandle m_reverbFx;
    engine::ReverbParams m_reverbParams;
    int m_reverbLevel = 0;
    engine::FxHandle m_compressorFx;
    bool m_equaliserOn = false;
    engine::FxHandle m_removerVolumeFx; // the vocal remover's extra volume stage
    std::int64_t m_midiBaseTempo = 0;   // the MIDI stream's own tempo, us per quarter note
    int m_melodyVolume = 127;           // last volume sent to the melody channel
};

} // namespace sonavel::ui
