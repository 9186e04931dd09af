/*
 * Carries a MIDI song from load through play to stop or end. The constructor fills the session's
 * hooks, so loading, timer ticks and the song's end arrive here through them, while the buttons
 * call play() and stop() directly. play() reuses the stream of a fresh load or has MidiRepeat()
 * build another, then sends tempo, transposition and tuning before the session starts the sound.
 * The engine's sync callbacks run on another thread and leave a tick and a flag in a shared state,
 * which the window's timers pick up later.
 */
#include "ui/midi/MidiPlayController.h"

#include "core/audio/PlayerText.h"
#include "core/audio/SongKind.h"
#include "core/audio/TimeFormat.h"
#include "core/effects/EffectSettings.h"
#include "core/midi/CodePageText.h"
#include "core/midi/KaraokeReader.h"
#include "core/midi/MidiPlayerText.h"
#include "ui/app/QtText.h"
#include "ui/audio/TransportApplier.h"
#include "ui/effects/EffectsController.h"
#include "ui/effects/SongSettingsController.h"
#include "ui/midi/LyricsController.h"
#include "ui/widgets/PictureBox.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

namespace sonavel::ui {

namespace {
// Channels count from 0 here, so this is MIDI channel 10, the percussion channel of General MIDI.
constexpr int kDrumChannel = 9;
constexpr int kMidiChannels = 16;
constexpr double kTicksPerBarStep = 120.0;
// The largest value a 7-bit MIDI controller can hold.
constexpr int kFullChannelVolume = 127;
} // namespace

// The hooks installed below capture this object, so it has to outlive the last call the session
// makes through them.
MidiPlayController::MidiPlayController(WindowParts& window, ShellContext& context, LyricsController& lyrics,
                                       EffectsController& effects, SongSettingsController& settings)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context),
      m_panel(MidiPlayPanel::resolve(window)), m_lyrics(lyrics), m_effects(effects), m_settings(settings) {
    connect(&m_panel.Cmd_play, &QAbstractButton::clicked, this, &MidiPlayController::play);
    connect(&m_panel.Cmd_Stop, &QAbstractButton::clicked, this, &MidiPlayController::stop);
    connect(&m_panel.SldMidi, &QAbstractSlider::valueChanged, this, &MidiPlayController::melodySliderChanged);
    for (int i = 0; i < MidiPlayPanel::kMixerChannels; ++i) {
        // A layout without this channel's slider gives null, and the channel then has nothing to
        // connect.
        if (QAbstractSlider* s = m_panel.Slider2[static_cast<std::size_t>(i)])
            connect(s, &QAbstractSlider::valueChanged, this, [this, i] { channelSliderChanged(i); });
        if (QAbstractButton* b = m_panel.Check1[static_cast<std::size_t>(i)]) {
            b->setToolTip(QStringLiteral("Channel Mute"));
            connect(b, &QAbstractButton::clicked, this, [this, i] { channelMuteClicked(i); });
        }
    }
    // This aliasing pointer shows the lyrics side one member but shares ownership of the whole
    // sync state, so the tick stays readable for as long as either side holds it.
    m_lyrics.followMidiLyricTick(
        std::shared_ptr<const std::atomic<std::int32_t>>(m_sync, &m_sync->LastLyricTick));

    app::PlayerHooks& hooks = m_ctx.session.hooks();
    // The sound font is loaded before the song is read, so it is in place by the time a stream is
    // opened.
    hooks.GetKaraoke = [this](const std::string& path) {
        ensureSoundFont();
        GetKaraoke(path);
    };
    // The path is not used: the session opens the song it already holds, and the handle is read
    // back from the song record.
    hooks.createMidiStream = [this](const std::string&) {
        m_ctx.session.open();
        return m_ctx.song.PlaybackHandle;
    };
    hooks.setMidiSyncs = [this](engine::Handle stream) { setStreamSyncs(stream); };
    hooks.markMidiLoaded = [this] {
        m_recreateRequested = false; // the stream was just made
        m_savedVolume.fill(0);
        m_ctx.session.markLoaded();
    };
    // This sets a flag and nothing more; the stream in use is left alone until the next play()
    // rebuilds it.
    hooks.requestMidiRecreate = [this] { m_recreateRequested = true; };
    hooks.midiStop = [this] { stop(); };
    hooks.MidiEnd = [this] { MidiEnd(); };
    hooks.midiTick = [this] { tick(); };
    hooks.showMidiTempo = [this] { showTempo(); };
}

bool MidiPlayController::midiSong() const {
    return m_ctx.session.kind() == core::SongKind::Midi;
}

void MidiPlayController::apply(core::TransportStage stage) {
    applyTransport(m_window, core::transportControls(stage, m_ctx.session.kind()));
}

void MidiPlayController::ensureSoundFont() {
    app::StartupValues& startup = m_ctx.startup;
    // A loaded font makes later calls return at once. A failed load stores 0, so the next MIDI
    // load tries again.
    if (startup.SoundFontHandle != 0 || startup.SoundFontPath.empty())
        return;
    engine::Engine& e = m_ctx.engine;
    startup.SoundFontHandle = e.midiFontInit(startup.SoundFontPath);
    if (startup.SoundFontHandle != 0)
        e.midiStreamSetFont(0, startup.SoundFontHandle);
}

// Fills this controller's facts and the lyrics controller's tables in one reading, so both
// describe the same file.
void MidiPlayController::GetKaraoke(const std::string& path) {
    core::KaraokeReader::getKaraoke(path, m_facts, m_lyrics.tables());
    // The facts are bytes in a code page, not UTF-8, and have to be converted before Qt takes them
    // as text.
    const auto show = [](QLineEdit& box, const std::string& bytes) {
        box.setText(qs(core::CodePageText::toUtf8(bytes)));
    };
    show(m_panel.Title, m_facts.Title);
    show(m_panel.Artist, m_facts.Artist);
    show(m_panel.Yizear, m_facts.Yizear);
    show(m_panel.GENERE, m_facts.GENERE);
    m_lyrics.lyricTime().MsPerTick = m_facts.MsPerTick;
    m_melodyChannel = m_facts.MelodyChannel;
    // Without lyrics Timer1 has no tick to follow, and the picture could still show words of the
    // song before.
    if (!m_lyrics.tables().HasLyrics) {
        m_window.setTimerRunning("Timer1", false);
        m_panel.Picture3.clear();
    }
}

// The callback holds its own reference to the shared state instead of this object, so a late call
// still writes to live memory.
engine::SyncProc MidiPlayController::OnLyricEvent() const {
    // The tick of the lyric or text event just heard; Timer1 turns it into milliseconds.
    return [state = m_sync](engine::Handle, engine::Handle, std::uint32_t tick) {
        // Relaxed order is enough because the tick is a lone value and no other data is published
        // with it.
        state->LastLyricTick.store(static_cast<std::int32_t>(tick), std::memory_order_relaxed);
    };
}

engine::SyncProc MidiPlayController::OnTempoEvent() const {
    // The song's tempo changed or the position was set: the tempo factor is applied again at
    // the next tmrMidiTest tick, on the window's thread (meanwhile the engine keeps the
    // user's scale across the song's own changes).
    return [state = m_sync](engine::Handle, engine::Handle, std::uint32_t) {
        // Several tempo events between two timer ticks collapse into this one flag, and so into a
        // single reapplication.
        state->TempoChanged.store(true, std::memory_order_relaxed);
    };
}

// Syncs belong to one stream, so a newly created handle needs them set again.
void MidiPlayController::setStreamSyncs(engine::Handle stream) {
    engine::Engine& e = m_ctx.engine;
    // Karaoke files carry their words either as lyric or as text events, so both kinds feed the
    // same tick.
    e.channelSetSync(stream, engine::SyncType::MidiLyric, 0, OnLyricEvent());
    e.channelSetSync(stream, engine::SyncType::MidiText, 0, OnLyricEvent());
    // The end sync is the player's own (it raises SongEnded).
    e.channelSetSync(stream, engine::SyncType::MidiEvent,
                     static_cast<std::uint64_t>(engine::MidiEventType::Tempo), OnTempoEvent());
}

// Builds the stream anew for the current song and resets the time label, bar and lyrics picture.
// The old stream is released before the new one is prepared and opened. A failed open leaves the
// handle at 0, which play() checks and reports.
void MidiPlayController::MidiRepeat() {
    app::SongRecord& s = m_ctx.song;
    engine::Engine& e = m_ctx.engine;
    s.MidiPlaying = true;
    GetKaraoke(s.CurrentSongPath);
    m_ctx.session.release();
    m_ctx.session.prepare();
    m_ctx.session.open();
    m_panel.lblTime.setText(qs(core::TimeFormat::songLength(std::max(s.SongSeconds, 0))));
    const std::int64_t ticks = e.channelGetLength(s.PlaybackHandle, engine::PosMode::MidiTick);
    // A bar step is 120 ticks, so 48000 ticks give a maximum of 400. A length that is not positive
    // gives the bar no range.
    m_panel.Sldposition.setMaximum(ticks > 0 ? static_cast<int>(static_cast<double>(ticks) / kTicksPerBarStep)
                                             : 0);
    m_panel.Sldposition.setValue(0);
    m_panel.Picture3.clear();
    if (s.PlaybackHandle != 0)
        setStreamSyncs(s.PlaybackHandle);
}

// Notes on the drum channel select instruments rather than pitches, so a transposition there would
// change which drum sounds.
void MidiPlayController::sendToMelodicChannels(engine::MidiEventType event, std::uint32_t value) {
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        if (channel != kDrumChannel)
            m_ctx.engine.midiStreamEvent(m_ctx.song.PlaybackHandle, channel, event, value);
    }
}

void MidiPlayController::play() {
    app::SongRecord& s = m_ctx.song;
    if (s.CurrentSongPath.empty())
        return;
    // A song prepared since the last start takes over at this press, and the title and label
    // follow it.
    if (!s.PreparedSongPath.empty() && s.PreparedSongPath != s.CurrentSongPath) {
        s.CurrentSongPath = s.PreparedSongPath;
        s.SongTitle = core::songTitleOf(s.CurrentSongPath);
        m_panel.LabelSongLength.setText(qs(s.SongTitle));
    }
    apply(core::TransportStage::MidiPlayPressed);
    app::callHook(m_ctx.session.hooks().KZBTagClear);

    s.MidiPlaying = true;
    // A tick or tempo change left by the previous run must not be taken for one of the new run.
    m_sync->LastLyricTick = 0;
    m_sync->TempoChanged = false;
    // A fresh load already has an unplayed stream. A repeat, or a recreate request, needs a new
    // one.
    if (!s.FreshLoad || m_recreateRequested) {
        m_recreateRequested = false;
        MidiRepeat();
    }
    if (s.PlaybackHandle == 0) {
        // The file went away or broke since it was loaded: say so and leave the player
        // stopped, with LOAD FILE available.
        emit errorReported(QStringLiteral("Can't play the file"));
        stop();
        return;
    }

    s.SylIndex = 0;
    const bool custom = m_settings.modMidi();
    // With modMidi() set this first step is skipped, but the tempo factor is still applied further
    // down.
    if (!custom) {
        m_effects.ApplyMidiTempoFactor(true);
        engine::Engine& e = m_ctx.engine;
        // Mix-time syncs fire when the event is reached in mixing, ahead of the moment it is
        // heard, unlike those of setStreamSyncs().
        e.channelSetSync(s.PlaybackHandle, engine::withMixTime(engine::SyncType::MidiEvent),
                         static_cast<std::uint64_t>(engine::MidiEventType::Tempo), OnTempoEvent());
        e.channelSetSync(s.PlaybackHandle, engine::withMixTime(engine::SyncType::SetPosition), 0,
                         OnTempoEvent());
    }

    // The sound-font volume, the transposition and the tempo factor from their sliders.
    m_effects.ApplyMidiFontVolume();
    sendToMelodicChannels(engine::MidiEventType::Transpose,
                          static_cast<std::uint32_t>(core::midiTransposeParameter(m_panel.Vscroll1.value())));
    m_effects.ApplyMidiTempoFactor(false);

    // The guide melody starts muted; CmdOn brings it in.
    m_melodyChannel = kMelodyChannel;
    m_effects.melodyOff();

    // MIDI songs always play at A = 432 Hz, whatever reference was chosen before. Sent before
    // the stream starts, so no note is heard at the old tuning.
    m_ctx.tuning.MidiFineTune = static_cast<std::int32_t>(kFineTune432);
    sendToMelodicChannels(engine::MidiEventType::FineTune, kFineTune432);
    // An armed recording holds this call until its count-in is over, so the encoder is attached
    // before the stream starts.
    app::callHook(m_ctx.session.hooks().StartRecording); // the count-in and capture when armed
    m_ctx.session.start();

    // This overrides the volume taken from the slider above, so a start begins at 0.5, with the
    // box set to 5 to go with it.
    m_ctx.engine.midiFontSetVolume(m_ctx.startup.SoundFontHandle, kStartFontVolume);
    m_panel.TextR.setText(QStringLiteral("5"));
    apply(core::TransportStage::MidiPlaying);
    s.AudioBusy = true;
}

// play() also comes here when no stream could be opened, so a handle of 0 is a normal case.
void MidiPlayController::stop() {
    app::SongRecord& s = m_ctx.song;
    app::callHook(m_ctx.session.hooks().clearEqualiserFlag);
    s.AudioBusy = false;
    m_panel.Picture3.clear();
    m_panel.Sldposition.setValue(0);
    apply(core::TransportStage::MidiStopped);
    m_ctx.session.stop();
    emit displaysClearRequested();
    s.MidiPlaying = false;
    // Finishing comes last because it waits and shows dialogs, and by then the session has stopped
    // the song and the controls are reset.
    app::callHook(m_ctx.session.hooks().FinishRecording); // the voice track and the MP3 when armed
}

void MidiPlayController::MidiEnd() {
    // An armed take outlasts the song: nothing is reset here, and stop() is what finishes the
    // recording.
    if (m_ctx.recorder.RecordArmed)
        return;
    m_panel.Picture3.clear();
    apply(core::TransportStage::MidiEnded);
    m_ctx.session.midiEnded();
    emit displaysClearRequested();
    m_ctx.song.MidiPlaying = false;
}

void MidiPlayController::showTempo() {
    if (m_ctx.song.PlaybackHandle == 0)
        return;
    // Reading and clearing in one atomic step means a change arriving just afterwards sets the
    // flag again for the next tick.
    if (m_sync->TempoChanged.exchange(false, std::memory_order_relaxed))
        m_effects.ApplyMidiTempoFactor(true);
    const std::int64_t base = m_effects.midiBaseTempo();
    // No usable tempo is known yet, and a negative value would turn into a huge one in the
    // unsigned cast below.
    if (base <= 0)
        return;
    if (auto label =
            core::MidiPlayerText::bpmLabel(m_ctx.startup.MidiTempoFactor, static_cast<std::uint32_t>(base)))
        m_panel.lblBPM.setText(qs(*label));
}

void MidiPlayController::tick() {
    // The timer hook can also run while another kind of song is loaded, and its stream takes no
    // MIDI events.
    if (!midiSong())
        return;
    // Sent again at every tick, so the file's own volume controllers last half a second at most.
    m_ctx.engine.midiStreamEvent(m_ctx.song.PlaybackHandle, kMelodyChannel, engine::MidiEventType::Volume,
                                 static_cast<std::uint32_t>(m_effects.melodyVolume()));
}

void MidiPlayController::melodySliderChanged() {
    // The slider runs upside down: 0 gives volume 127, 27 gives 100 and 127 gives 0. A position
    // above 127 would come out negative, so the event is held at 0.
    const int v = m_panel.SldMidi.value() & 0xFF;
    const int volume = kFullChannelVolume - v;
    m_effects.setMelodyVolume(volume);
    m_ctx.engine.midiStreamEvent(m_ctx.song.PlaybackHandle, m_melodyChannel, engine::MidiEventType::Volume,
                                 static_cast<std::uint32_t>(std::max(volume, 0)));
}

void MidiPlayController::channelSliderChanged(int channel) {
    if (m_ctx.session.kind() == core::SongKind::Archive)
        return; // an archive's mixer acts on its tracks
    // Moving a mixer slider also points the melody slider at this channel, until the next load or
    // start sets it again.
    m_melodyChannel = channel;
    m_ctx.engine.midiStreamEvent(m_ctx.song.PlaybackHandle, channel, engine::MidiEventType::Volume,
                                 static_cast<std::uint32_t>(m_effects.melodyVolume()));
}

void MidiPlayController::channelMuteClicked(int channel) {
    if (m_ctx.session.kind() == core::SongKind::Archive)
        return;
    const auto i = static_cast<std::size_t>(channel);
    QAbstractSlider* slider = m_panel.Slider2[i];
    if (!slider)
        return;
    // The box needs no null test, because this method is connected just to boxes that exist.
    if (!m_panel.Check1[i]->isChecked()) {
        slider->setValue(kFullChannelVolume);
        slider->setEnabled(false);
    } else {
        slider->setValue(m_savedVolume[i]);
        slider->setEnabled(true);
    }
    // A changed value has already run channelSliderChanged(), which sent the melody volume. This
    // later event puts the slider's own value on the channel.
    m_ctx.engine.midiStreamEvent(m_ctx.song.PlaybackHandle, channel, engine::MidiEventType::Volume,
                                 static_cast<std::uint32_t>(slider->value()));
}

} // namespace sonavel::ui
