#pragma once
// The MIDI and KAR player's window side: reads the song's facts and lyrics (GetKaraoke),
// creates its stream with the lyric and tempo syncs (MidiRepeat), starts it in the fixed
// steps of Cmd_play (432 Hz fine tune, muted melody, font volume), stops it (Cmd_Stop, key
// S), ends it (MidiEnd) and keeps it under control at each tmrMidiTest tick (beats per
// minute, melody volume). It owns the melody slider and the mixer's channel sliders and
// mute boxes while a MIDI song is loaded. The session plays the stream; the effects panel
// owns the tempo, font volume and melody switches, which this calls by name. Created by
// the main window; UI thread only (the syncs store into MidiSyncState on the mixing thread).

#include "app/MidiSyncState.h"
#include "core/audio/TransportControls.h"
#include "core/midi/KaraokeFacts.h"
#include "ui/app/ShellContext.h"
#include "ui/midi/MidiPlayPanel.h"

#include <QObject>

#include <array>
#include <memory>

namespace sonavel::ui {

class EffectsController;
class LyricsController;
class SongSettingsController;

class MidiPlayController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMelodyChannel = 3; // MIDI channel 4: the guide melody
    static constexpr std::uint32_t kFineTune432 = 5632;
    static constexpr float kStartFontVolume = 0.5f;

    MidiPlayController(WindowParts& window, ShellContext& context, LyricsController& lyrics,
                       EffectsController& effects, SongSettingsController& settings);

    void GetKaraoke(const std::string& path);
    void MidiRepeat();
    void play(); // Cmd_play
    void stop(); // Cmd_Stop, and the key S for a MIDI song
    void MidiEnd();

    const core::KaraokeFacts& facts() const { return m_facts; }
    int melodyChannel() const { return m_melodyChannel; }
    const app::MidiSyncState& syncState() const { return *m_sync; }

signals:
    void displaysClearRequested();              // Clear
    void errorReported(const QString& message); // the audio error box

private:
    void apply(core::TransportStage stage);
    // The sound font named at start-up (chorium.SF2), loaded at the first MIDI load that
    // finds none loaded and made the font of every new MIDI stream: a General MIDI font
    // takes seconds to load, which only MIDI songs need.
    void ensureSoundFont();
    // The lyric, text and tempo syncs of a new stream.
    void setStreamSyncs(engine::Handle stream);
    // The sync procedures: they run on the mixing thread and only store into MidiSyncState.
    engine::SyncProc OnLyricEvent() const;
    engine::SyncProc OnTempoEvent() const;
    void sendToMelodicChannels(engine::MidiEventType event, std::uint32_t value);
    void showTempo(); // lblBPM, after the bar at each tmrMidiTest tick
    void tick();      // the melody volume, at each tmrMidiTest tick
    void melodySliderChanged();
    void channelSliderChanged(int channel);
    void channelMuteClicked(int channel);
    bool midiSong() const;

    WindowParts& m_window;
    ShellContext& m_ctx;
    MidiPlayPanel m_panel;
    LyricsController& m_lyrics;
    EffectsController& m_effects;
    SongSettingsController& m_settings;

    core::KaraokeFacts m_facts;
    std::shared_ptr<app::MidiSyncState> m_sync = std::make_shared<app::MidiSyncState>();
    int m_melodyChannel = kMelodyChannel;
    bool m_recreateRequested = false;
    // Volumes the mixer's channels go back to when unmuted: 0 after a MIDI load.
    std::array<int, MidiPlayPanel::kMixerChannels> m_savedVolume{};
};

} // namespace sonavel::ui
