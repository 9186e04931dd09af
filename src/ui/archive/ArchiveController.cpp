/*
 * Prepares and plays a song archive of several tracks, driven by hooks that the constructor places
 * in the session. playArchive serves two calls: with FreshLoad set it unpacks, fills the panel and
 * stops, while the play command's call unpacks again and starts the sound. Decrypt has the session
 * open the archive, which fills the shared song record with the track handles, count and length
 * that the controls then work from. The slider and box handlers also run when code changes a
 * control, so the order of those settings matters.
 */
#include "ui/archive/ArchiveController.h"

#include "app/ArchiveSongPlayer.h"
#include "core/app/AppFolder.h"
#include "core/archive/ArchiveTrackSet.h"
#include "core/archive/KzbInfo.h"
#include "core/audio/PlayerText.h"
#include "core/audio/SongKind.h"
#include "core/audio/TimeFormat.h"
#include "core/effects/SongSettings.h"
#include "core/midi/CodePageText.h"
#include "core/tags/Id3v2Reader.h"
#include "ui/app/QtText.h"
#include "ui/app/WaitCursor.h"
#include "ui/app/WindowParts.h"
#include "ui/widgets/PictureBox.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QThread>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sonavel::ui {

namespace {
namespace fs = std::filesystem;

constexpr int kSilentTrack = 127;
constexpr std::size_t kLyricTrackPlaces = 3;
constexpr std::array<int, 5> kLabelBlanks{9, 18, 13, 15, 11};

// Binary mode keeps the file's bytes and line ends as they are. A file that cannot be opened gives
// an empty string.
std::string readWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// For " ab\r\n" first is 1 and last is 2, so substr(1, 2) gives "ab". Text made of blanks alone
// returns early as an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}
} // namespace

ArchiveController::ArchiveController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context),
      m_panel(ArchivePanel::resolve(window)) {
    // Filled before a box can be ticked, since trackAudible restores the slider from it. Its 16
    // entries must cover ArchivePanel::kTracks.
    m_savedTrackVolume.fill(core::kLoadedTrackSlider);
    m_ctx.session.setArchiveFolder(tmpkFolder());
    // The hooks capture this, so the session must not call them once the controller is destroyed.
    app::PlayerHooks& hooks = m_ctx.session.hooks();
    hooks.KZBTagClear = [this] { KZBTagClear(); };
    hooks.resetArchiveTracks = [this] { ClearKZB(); };
    hooks.playArchive = [this] { playArchive(); };
    hooks.refreshTrackPositions = [this] { UpdatePosMTK(); };
    for (int t = 0; t < static_cast<int>(ArchivePanel::kTracks); ++t) {
        const auto i = static_cast<std::size_t>(t);
        connect(m_panel.Slider2[i], &QAbstractSlider::valueChanged, this, [this, t] { trackVolume(t); });
        // Ticking a box in code runs its handler too.
        connect(m_panel.Check1[i], &QCheckBox::toggled, this, [this, t] { trackAudible(t); });
    }
}

std::string ArchiveController::tmpkFolder() const {
    return (m_ctx.appFolder / core::kArchiveFolder).string();
}

bool ArchiveController::isArchive() const {
    return core::songKindOf(m_ctx.song.CurrentSongPath) == core::SongKind::Archive;
}

void ArchiveController::playArchive() {
    app::SongRecord& s = m_ctx.song;
    // 1-3: the song kind, the lyrics of the previous unpacking, the effects of a multitrack song.
    m_panel.LblKZB.show();
    m_panel.LblMp3.hide();
    m_panel.LblMidi.hide();
    m_panel.Chkrem.setEnabled(false);
    m_panel.Picture3.clear();
    m_window.setTimerRunning("tmrSYLTmp3", false);
    // Has to come before emptyTmpk, which deletes the lyrics file read here.
    showLyricsFile();
    if (m_links.compressorSwitch)
        m_links.compressorSwitch();
    m_panel.Chkphaser.show();
    m_panel.ChkRev.show();
    m_panel.LblComp.show();

    // 5-6: a fresh output and a fresh unpacking.
    m_ctx.engine.free();
    // The engine is freed first, so that none of its streams still has an unpacked file open when
    // it is deleted.
    emptyTmpk();
    if (!reopenOutput())
        return; // the program is ending
    Decrypt();

    // 7: three tracks: the lyric track starts silent, its SYLT frame gives the lyrics.
    if (s.TrackCount == static_cast<int>(kLyricTrackPlaces)) {
        // Decrypt has just ticked this box, so the setChecked below emits nothing and the slider
        // stays at 127. Had the box been clear, trackAudible would move the slider back to its
        // saved value.
        m_panel.Slider2[2]->setValue(kSilentTrack);
        m_panel.Check1[2]->setChecked(true);
        showLyricTrackSylt();
    }

    // 8-10: the multitrack panel, the position bar and the length.
    m_panel.HscrollTempo.show();
    m_panel.LblToneM.show();
    for (QWidget* w :
         std::initializer_list<QWidget*>{&m_panel.Vscroll1, &m_panel.LblPitch, &m_panel.SldMp3Tempo,
                                         &m_panel.LblTone, &m_panel.SldVolume, &m_panel.Sldvol})
        w->hide();
    m_window.setTimerRunning("tmrSpectrum", true);
    if (m_links.prepareMultitrackPitchPanel)
        m_links.prepareMultitrackPitchPanel();
    // The maximum is the song length in seconds, and UpdatePosMTK reads it back from here. A
    // negative length becomes 0.
    m_panel.Sldposition.setMaximum(std::max(0, s.SongSeconds));
    m_panel.Sldposition.setValue(0);
    m_window.setTimerRunning("tmrMidiTest", true);
    m_window.setTimerRunning("TimTps", true);
    m_panel.lblTime.setText(qs(core::TimeFormat::songLength(s.SongSeconds)));

    // 11: the load command's call stops here.
    if (s.FreshLoad) {
        // Cleared so that the next call runs on to the start instead of stopping here again.
        s.FreshLoad = false;
        m_panel.CmdPlw.setEnabled(true);
        s.PreparedSongPath = s.CurrentSongPath;
        return;
    }

    // 12: the play command's call starts it.
    m_panel.LabelSongLength.setText(qs(core::songTitleOf(s.CurrentSongPath)));
    std::error_code ec;
    if (fs::exists(core::songSettingsPath(m_ctx.appFolder, s.CurrentSongPath), ec)) {
        // ModMulti: the multitrack settings file is written by SAVE MODIFY but not read back.
    }
    m_panel.CmdMidi.setEnabled(true);
    // The slider runs downwards: 0 gives the full 1.0, 25 gives 0.75 and 100 gives 0.
    m_ctx.session.setVolume(static_cast<float>(100 - m_panel.SldVolume.value()) / 100.0f);
    // Decrypt made new track handles, but a slider already at its value emitted nothing, so each
    // gain is applied again by hand.
    for (int t = 0; t < static_cast<int>(ArchivePanel::kTracks); ++t)
        trackVolume(t);
    s.SylIndex = 0;
    // Blanks and shows the labels, so it must run before KZBLEGGO_FILE writes the captions.
    KZBTag();
    KZBLEGGO_FILE();
    m_ctx.session.start();
    m_panel.CmdStw.setEnabled(true);
    m_panel.CmdPause.setEnabled(true);
}

// Makes up to five tries with 200 ms between them, so a device that stays busy holds the UI thread
// for at least 800 ms before the signal goes out. An output already open counts as success.
bool ArchiveController::reopenOutput() {
    // A device that is briefly busy (another program closing it) gets a few more chances
    // before the program gives up on it.
    for (int attempt = 0; attempt < kReopenAttempts; ++attempt) {
        const bool opened = m_openOutput ? m_openOutput() : m_ctx.engine.init(-1, 44100, 0);
        if (opened || m_ctx.engine.errorGetCode() == engine::ErrorCode::Already)
            return true;
        if (attempt + 1 < kReopenAttempts)
            QThread::msleep(kReopenWaitMs);
    }
    emit outputReopenRequested(); // one last try; "Can't initialize device" and the end
    return m_ctx.engine.isInitialised();
}

// Deletes the files directly in the folder and leaves subfolders alone. A missing folder ends the
// loop at once, and the separate kindError keeps one file that cannot be deleted from stopping the
// rest.
void ArchiveController::emptyTmpk() {
    std::error_code ec;
    for (fs::directory_iterator it(tmpkFolder(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (!it->is_directory(kindError))
            fs::remove(it->path(), kindError);
    }
}

void ArchiveController::showLyricsFile() {
    const fs::path lyrics = fs::path(tmpkFolder()) / "LIRICA.LRC";
    std::error_code ec;
    if (!fs::is_regular_file(lyrics, ec))
        return;
    if (m_links.Show_Lyrics)
        m_links.Show_Lyrics(trimmed(readWholeFile(lyrics)));
}

// Reads a file of the new unpacking, so it must follow Decrypt. Without a tag or a SYLT frame it
// clears HasSyncedLyrics and starts neither timer.
void ArchiveController::showLyricTrackSylt() {
    std::string error;
    const auto tag = core::Id3v2Reader::read((fs::path(tmpkFolder()) / "ZZZZ.MP3").string(), error);
    m_ctx.song.HasSyncedLyrics = tag && tag->hasSylt;
    if (!m_ctx.song.HasSyncedLyrics)
        return;
    if (m_links.showSylt)
        m_links.showSylt(tag->syltEntries);
    m_window.setTimerRunning("Timer1", true);
    m_window.setTimerRunning("tmrSYLTmp3", true);
}

void ArchiveController::Decrypt() {
    app::SongRecord& s = m_ctx.song;
    m_panel.wavp3.setEnabled(false);
    // Should open fail without setting a count, the loop below then touches no tracks.
    s.TrackCount = 0;
    m_panel.Hstempo.show();
    m_panel.SldTempo.hide();
    m_window.setTimerRunning("tmrSpectrum", false);
    QDir::setCurrent(QString::fromStdString(m_ctx.appFolder.string()));
    {
        // The inner block restores the normal cursor before the message box below can appear.
        const WaitCursor busy;
        // The player unpacks into TMPK, makes the mixer (PlaybackHandle) and the tracks
        // (TrackHandles, TrackCount) and sets SongSeconds from track 0.
        m_ctx.session.open();
    }
    const app::ArchiveSongPlayer* player = m_ctx.session.archivePlayer();
    if (player && !player->unpackResult().ok() && s.FreshLoad) {
        // Said once, at the load: the play command's call meets the same archive.
        m_ctx.dialogs.message(QStringLiteral("The archive cannot be played: ") +
                                  qs(player->unpackResult().detail),
                              QStringLiteral("Sonavel"), MessageIcon::Warning, MessageButtons::Ok);
    }
    for (int t = 0; t < s.TrackCount && t < static_cast<int>(ArchivePanel::kTracks); ++t) {
        const auto i = static_cast<std::size_t>(t);
        // Saved before the box is ticked, because the tick runs trackAudible, which copies this
        // value to the slider.
        m_savedTrackVolume[i] = core::kLoadedTrackSlider;
        m_panel.Slider2[i]->setValue(core::kLoadedTrackSlider);
        m_panel.Check1[i]->setEnabled(true);
        m_panel.Check1[i]->setChecked(true);
    }
}

void ArchiveController::ClearKZB() {
    for (const char* name : {"Title", "Artist", "Yizear", "GENERE"})
        if (QWidget* box = m_window.control(name))
            box->setProperty("text", QString());
    m_panel.LblTone.setText(QStringLiteral("0"));
    m_panel.HscrollTempo.setValue(0);
    m_panel.LblKZB.hide();
    m_panel.BtnMix.setEnabled(false);
    m_panel.Chkphaser.hide();
    m_panel.ChkRev.hide();
    m_panel.LblComp.hide();
    m_panel.Sldphaser1.setEnabled(false);
    m_panel.Sldphaser1.setValue(0);
    m_panel.Sldrev.setEnabled(false);
    m_panel.Sldrev.setValue(20);
    // A box that is already clear emits nothing, so its slider stays at 50. The handler also
    // returns early when the current song is no archive.
    for (std::size_t t = 0; t < ArchivePanel::kTracks; ++t) {
        m_panel.Slider2[t]->setValue(50);
        m_panel.Check1[t]->setChecked(false); // a ticked box runs its handler: slider to 127
    }
    // A prepared archive that never played still holds its tracks: they go with it.
    for (auto& track : m_ctx.song.TrackHandles) {
        m_ctx.engine.channelFree(track);
        track = 0;
    }
}

void ArchiveController::KZBTag() {
    for (QLabel* label : m_panel.KZBLabels) {
        label->setText(QString());
        label->show();
    }
}

void ArchiveController::KZBTagClear() {
    for (QLabel* label : m_panel.KZBLabels) {
        label->setText(QString());
        label->hide();
    }
}

// A missing information file is read as empty text, so the captions are still set from it. The
// panel must have at least as many labels as there are captions.
void ArchiveController::KZBLEGGO_FILE() {
    const std::string archiveName = fs::path(m_ctx.song.CurrentSongPath).filename().string();
    const fs::path member = fs::path(tmpkFolder()) / core::kzbInfoMemberName(archiveName);
    std::error_code ec;
    const std::string text = fs::is_regular_file(member, ec) ? readWholeFile(member) : std::string();
    const auto captions = core::kzbLabelCaptions(core::readKzbInfo(text));
    for (std::size_t i = 0; i < captions.size(); ++i)
        m_panel.KZBLabels[i]->setText(qs(core::CodePageText::toUtf8(captions[i])));
}

// Track 0 stands for the whole mix here. A ratio of 0 gives no usable tempo and leaves the shown
// time as it was.
void ArchiveController::UpdatePosMTK() {
    const float ratio = m_ctx.engine.tempoGetRateRatio(m_ctx.song.TrackHandles[0]);
    if (ratio == 0.0f)
        return;
    if (const auto text = core::TimeFormat::tempoScaledLength(m_panel.Sldposition.maximum(), ratio))
        m_panel.lblTime.setText(qs(*text));
}

void ArchiveController::trackVolume(int track) {
    if (!isArchive())
        return; // a MIDI song's channels are the MIDI player's
    const int v = m_panel.Slider2[static_cast<std::size_t>(track)]->value();
    m_ctx.engine.channelSetAttribute(m_ctx.song.TrackHandles[static_cast<std::size_t>(track)],
                                     engine::Attribute::Volume, core::trackSliderGain(v));
}

void ArchiveController::trackAudible(int track) {
    if (!isArchive())
        return; // a MIDI song's mute boxes are the MIDI player's
    const auto i = static_cast<std::size_t>(track);
    QAbstractSlider& slider = *m_panel.Slider2[i];
    const engine::Handle handle = m_ctx.song.TrackHandles[i];
    if (m_panel.Check1[i]->isChecked()) {
        // Moving the slider can run trackVolume at once, so the attribute is set afterwards: the
        // gain ends at exactly 1.0 here, and at 0.0 in the other branch, whatever the slider gave.
        slider.setValue(m_savedTrackVolume[i]);
        m_ctx.engine.channelSetAttribute(handle, engine::Attribute::Volume, 1.0f);
        slider.setEnabled(true);
    } else {
        slider.setValue(kSilentTrack);
        m_ctx.engine.channelSetAttribute(handle, engine::Attribute::Volume, 0.0f);
        // Disabled so that dragging cannot make the track audible while its box is clear.
        slider.setEnabled(false);
    }
}

} // namespace sonavel::ui
