/*
 * Copies control values into a settings record for saving, and sets the controls from such a
 * record when a song is played. Saving picks one of three record kinds by the song's file ending,
 * and the core functions format and write it. Restoring first fills the record from the controls,
 * lets the loader overwrite it, and then moves the controls. Audio restoring runs as a step joined
 * to the play session, while MIDI restoring is called directly and reports whether a file was
 * loaded. Both save and restore read the song paths from the shared context, so these must already
 * belong to the song in question.
 */
#include "ui/effects/SongSettingsController.h"

#include "core/audio/SongKind.h"
#include "core/effects/SongSettings.h"

#include "core/effects/EffectSettings.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>

#include <algorithm>

namespace sonavel::ui {

namespace {
int whole(const QAbstractSlider& slider) {
    return core::wholePart(slider.value());
}

// Channels count from 0 here, so 9 is General MIDI's channel 10, the percussion channel. Its notes
// select drum sounds, and transposing it would swap one drum for another.
constexpr int kDrumChannel = 9;
constexpr int kMidiChannels = 16;
constexpr int kTransposeWaitMs = 1000;
constexpr const char* kOwnSoundFont = "chorium.SF2";

// Takes the ending in lower case and without a dot: "mid" has three characters, so the last three
// of "SONG.MID" are compared.
bool endsWithLower(const std::string& path, std::string_view ending) {
    return core::lastCharsLower(path, ending.size()) == ending;
}
} // namespace

// The window's widget becomes the QObject parent and so deletes this controller. The context is
// kept by reference and must outlive it.
SongSettingsController::SongSettingsController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_panel(SongSettingsPanel::resolve(window)), m_ctx(context) {
    connect(&m_panel.CmdMidi, &QAbstractButton::clicked, this, &SongSettingsController::save);
    m_ctx.session.join(app::PlayStep::CustomSettings, [this] { ModAudio(); });
}

void SongSettingsController::save() {
    const std::string& song = m_ctx.song.CurrentSongPath;
    if (song.empty())
        return;
    // The multitrack test comes first and looks at the prepared path, not the current one; the
    // settings file is then named after that same path. Whatever is neither KZB, mid nor kar is
    // saved as audio.
    const bool multi = core::lastCharsUpper(m_ctx.song.PreparedSongPath, 3) == "KZB";
    const bool midi = !multi && (endsWithLower(song, "mid") || endsWithLower(song, "kar"));
    bool written = false;
    if (multi)
        written = SaveMulti(core::songSettingsPath(m_ctx.appFolder, m_ctx.song.PreparedSongPath));
    else
        written = midi ? SaveMidi(core::songSettingsPath(m_ctx.appFolder, song))
                       : SaveAudio(core::songSettingsPath(m_ctx.appFolder, song));
    if (!written) {
        m_ctx.dialogs.message(QStringLiteral("The settings of this song could not be saved."),
                              QStringLiteral("Sonavel"), MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    // A successful MIDI save shows no message; a failed save is reported for all three kinds.
    if (!midi)
        m_ctx.dialogs.message(QStringLiteral("Done!"), QStringLiteral("Sonavel"), MessageIcon::Question,
                              MessageButtons::Ok);
}

bool SongSettingsController::SaveAudio(const std::filesystem::path& file) {
    core::AudioSongSettings s;
    s.equaliserButton = m_panel.Chkequalizer.isChecked();
    s.vocalRemover = m_panel.Chkrem.isChecked() ? 1 : 0;
    // The pair is indexed 0 for pitch and 1 for tempo, the same as in ModAudio.
    s.tempo = whole(*m_panel.SldMp3[1]);
    s.pitch = whole(*m_panel.SldMp3[0]);
    s.volume = whole(m_panel.SldVolume);
    for (std::size_t band = 0; band < s.eq.size(); ++band)
        s.eq[band] = whole(*m_panel.SldEq[band]);
    return core::writeSongSettings(file, core::formatAudioSettings(s));
}

bool SongSettingsController::SaveMidi(const std::filesystem::path& file) {
    core::MidiSongSettings s;
    s.soundFontPath = m_ctx.startup.SoundFontPath;
    s.tempo = whole(m_panel.SldTempo);
    s.pitch = whole(m_panel.Vscroll1);
    // The file holds the font volume counted the opposite way to the slider: slider position 3 is
    // stored as 7, and modMidi turns 7 back into 3. Change both sides together.
    s.fontVolume = core::wholePart(10 - m_panel.Sldvol.value());
    for (std::size_t band = 0; band < s.eq.size(); ++band)
        s.eq[band] = whole(*m_panel.SldEq[band]);
    return core::writeSongSettings(file, core::formatMidiSettings(s));
}

bool SongSettingsController::SaveMulti(const std::filesystem::path& file) {
    core::MultitrackSongSettings s;
    s.equaliserButton = m_panel.Chkequalizer.isChecked();
    s.tempo = whole(m_panel.Hstempo);
    s.pitch = whole(m_panel.HscrollTempo);
    if (m_panel.Slider1) // the mixer's master slider, when the layout has one; else 0
        s.master = whole(*m_panel.Slider1);
    for (std::size_t band = 0; band < s.eq.size(); ++band)
        s.eq[band] = whole(*m_panel.SldEq[band]);
    // Keeps the track count within the three sliders and boxes of the panel: 5 becomes 3, and a
    // negative count becomes 0 and writes no track entries.
    const int tracks = std::clamp(m_ctx.song.TrackCount, 0, static_cast<int>(m_panel.Slider2.size()));
    for (int t = 0; t < tracks; ++t) {
        const auto i = static_cast<std::size_t>(t);
        s.tracks.push_back({whole(*m_panel.Slider2[i]), m_panel.Check1[i]->isChecked() ? 1 : 0});
    }
    s.compressorOn = m_panel.Chkphaser.isChecked();
    s.compressorLevel = whole(m_panel.Sldphaser1);
    s.volume = whole(m_panel.SldVolume);
    s.reverbOn = m_panel.ChkRev.isChecked();
    s.reverbLevel = whole(m_panel.Sldrev);
    return core::writeSongSettings(file, core::formatMultitrackSettings(s));
}

void SongSettingsController::ModAudio() {
    const std::string& song = m_ctx.song.CurrentSongPath;
    // Start from what the controls hold: a short or damaged file changes only what it gives.
    core::AudioSongSettings s;
    s.vocalRemover = m_panel.Chkrem.isChecked() ? 1 : 0;
    s.tempo = m_panel.SldMp3[1]->value();
    s.pitch = m_panel.SldMp3[0]->value();
    s.volume = m_panel.SldVolume.value();
    for (std::size_t band = 0; band < s.eq.size(); ++band)
        s.eq[band] = m_panel.SldEq[band]->value();
    // Nothing has been moved yet, so a failed load leaves all controls as they were.
    if (!core::loadAudioSettings(core::songSettingsPath(m_ctx.appFolder, song), s))
        return;
    // Ticking only marks the box: the vocal-remover step of Play attaches it once.
    m_panel.Chkrem.setChecked(s.vocalRemoverTicked());
    // These sliders keep their signals, so whatever listens to valueChanged reacts to the restored
    // value. Qt sends that signal only when the value really changes.
    m_panel.SldMp3[1]->setValue(s.tempo);
    // For a song path ending in cdg the stored pitch is not applied and the pitch slider stays
    // where it is; tempo and volume are still restored.
    if (!endsWithLower(song, "cdg"))
        m_panel.SldMp3[0]->setValue(s.pitch);
    m_panel.SldVolume.setValue(s.volume);
    // The band sliders move; the equaliser itself keeps its bands until one is moved again.
    for (std::size_t band = 0; band < s.eq.size(); ++band) {
        const QSignalBlocker quiet(m_panel.SldEq[band]);
        m_panel.SldEq[band]->setValue(s.eq[band]);
    }
}

bool SongSettingsController::modMidi() {
    const std::string& song = m_ctx.song.CurrentSongPath;
    // Start from what the controls hold: a short or damaged file changes only what it gives.
    core::MidiSongSettings s;
    s.soundFontPath = m_ctx.startup.SoundFontPath;
    s.tempo = m_panel.SldTempo.value();
    s.pitch = m_panel.Vscroll1.value();
    s.fontVolume = core::wholePart(10 - m_panel.Sldvol.value());
    for (std::size_t band = 0; band < s.eq.size(); ++band)
        s.eq[band] = m_panel.SldEq[band]->value();
    // This is the only way to return false, and it comes before the font, the sliders or the
    // stream are touched.
    if (!core::loadMidiSettings(core::songSettingsPath(m_ctx.appFolder, song), s))
        return false;

    // The font is exchanged before the wait and the transposition events below, so those events
    // reach a stream that already has its new font.
    restoreSoundFont(s.soundFontPath);
    m_panel.SldTempo.setValue(s.tempo);         // the tempo slider's own handler applies the factor
    m_panel.Sldvol.setValue(10 - s.fontVolume); // and the volume slider's the font volume
    for (std::size_t band = 0; band < s.eq.size(); ++band) {
        const QSignalBlocker quiet(m_panel.SldEq[band]);
        m_panel.SldEq[band]->setValue(s.eq[band]);
    }

    m_ctx.dialogs.wait(kTransposeWaitMs);
    // Read after the wait, so the events go to the stream that is current now and not to one noted
    // a second earlier.
    const engine::Handle stream = m_ctx.song.PlaybackHandle;
    for (int channel = 0; channel < kMidiChannels; ++channel) {
        // Sends the same transposition to 15 of the 16 channels, leaving out channel 9.
        if (channel != kDrumChannel)
            m_ctx.engine.midiStreamEvent(stream, channel, engine::MidiEventType::Transpose,
                                         static_cast<std::uint32_t>(core::midiTransposeParameter(s.pitch)));
    }
    {
        const QSignalBlocker quiet(&m_panel.Vscroll1); // the transposition was just sent
        m_panel.Vscroll1.setValue(s.pitch);
    }
    // The slider was moved with its signals blocked, so no valueChanged handler can refresh this
    // label; it is set by hand.
    m_panel.LblPitch.setText(QString::number(s.pitch));
    emit melodyRestored(s.melodyOn());
    return true;
}

void SongSettingsController::restoreSoundFont(const std::string& path) {
    engine::Engine& e = m_ctx.engine;
    app::StartupValues& startup = m_ctx.startup;
    // The font in use stays loaded when the file names it again: loading a General MIDI font
    // takes seconds.
    if (startup.SoundFontHandle != 0 && path == startup.SoundFontPath)
        return;
    // The requested path is recorded even if its font then fails to load and the program's own
    // font is used. SaveMidi therefore writes the requested path back, not the substitute's.
    startup.SoundFontPath = path;
    e.midiFontFree(startup.SoundFontHandle);
    startup.SoundFontHandle = path.empty() ? 0 : e.midiFontInit(path);
    // Reached with 0 for an empty path or a font that did not load; the font in the program folder
    // then takes its place.
    if (startup.SoundFontHandle == 0)
        startup.SoundFontHandle = e.midiFontInit((m_ctx.appFolder / kOwnSoundFont).string());
    // The previous font was freed above, so the new one is given both to handle 0 and to the
    // current playback stream.
    e.midiStreamSetFont(0, startup.SoundFontHandle);
    e.midiStreamSetFont(m_ctx.song.PlaybackHandle, startup.SoundFontHandle);
}

} // namespace sonavel::ui
