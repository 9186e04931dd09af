/*
 * Records a voice over the playing song and turns both into an MP3. arm() sets RecordArmed, and
 * the session's play step and hooks then lead to StartRecording() and FinishRecording(). The first
 * counts in, encodes the song to a WAV file and captures the voice in memory; a second later
 * measureVoiceLead() notes how far the two are apart. The last trims the voice by that lead,
 * writes it out, and either cancels or mixes, encodes and saves.
 */
#include "ui/recorder/RecorderController.h"

#include "app/Session.h"
#include "core/audio/SongKind.h"
#include "core/recorder/LiveTrackEncoding.h"
#include "core/recorder/RecordingSave.h"
#include "core/recorder/RecordingTag.h"
#include "core/recorder/TakeAlignment.h"
#include "core/recorder/TrackMixdown.h"
#include "ui/app/QtText.h"
#include "ui/recorder/LevelWindow.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include <fstream>

namespace sonavel::ui {

namespace {
namespace fs = std::filesystem;

// The two separate tracks go to the tracks folder, while the mix and the MP3 go to the program's
// own folder.
constexpr const char* kBackingTrack = "BackingTrack.WAV";
constexpr const char* kVoiceTrack = "vocaltrack.wav";
constexpr const char* kLiveTrack = "LiveTrack.wav";
constexpr const char* kEncoderOutput = "output.mp3";
// Timers a recording holds still during the count-in.
constexpr const char* kPlayerTimers[] = {"TimTps", "tmrMidiTest", "Timer1", "tmrSYLTmp3"};
constexpr int kLeadReadingMs = 1000;

bool isMidi(const std::string& path) {
    return core::songKindOf(path) == core::SongKind::Midi;
}
} // namespace

RecorderController::RecorderController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context),
      m_panel(RecorderPanel::resolve(window)) {
    // The panel holds this control as a more general type, so the click is connected just when it
    // really is a button.
    if (auto* button = qobject_cast<QAbstractButton*>(&m_panel.CmdRec))
        connect(button, &QAbstractButton::clicked, this, &RecorderController::arm);
    if (QTimer* t = m_window.timer("TmrStart"))
        connect(t, &QTimer::timeout, this, &RecorderController::blinkStartPicture);
    // One test serves both the session's play step and the hook the MIDI player calls, so an
    // unarmed start passes straight through.
    const auto startWhenArmed = [this] {
        if (m_ctx.recorder.RecordArmed)
            StartRecording();
    };
    m_ctx.session.join(app::PlayStep::Recording, startWhenArmed);
    m_ctx.session.hooks().StartRecording = startWhenArmed;
    m_ctx.session.hooks().FinishRecording = [this] {
        if (m_ctx.recorder.RecordArmed)
            FinishRecording();
    };
}

RecorderController::~RecorderController() {
    // The capture callback writes into the recorder's buffer, so a running channel is stopped
    // before this object goes.
    abandon();
}

fs::path RecorderController::tracksFolder() const {
    return m_ctx.appFolder / "TKKK";
}

void RecorderController::showArmedLabels(bool on) {
    m_panel.LblTm0.setVisible(on);
    m_panel.LblTm1.setVisible(on);
}

void RecorderController::arm() {
    const std::string& path = m_ctx.song.CurrentSongPath;
    if (core::songKindOf(path) == core::SongKind::Archive) {
        m_ctx.dialogs.message(QStringLiteral("La Registrazione non è possibile con i file KZB "),
                              QStringLiteral("Recorder"), MessageIcon::Question, MessageButtons::Ok);
        return;
    }
    m_panel.CmdRec.setEnabled(false);
    m_panel.CmdPause.setEnabled(false);
    // A MIDI song keeps Cmd_Stop, because its stop() is what finishes the take.
    if (!isMidi(path))
        m_panel.Cmd_Stop.setEnabled(false);
    m_ctx.recorder.RecordArmed = true;
    m_panel.LblTm0.setText(QStringLiteral(" Record  On "));
    m_panel.LblTm1.setText(QStringLiteral(" Press Play"));
    showArmedLabels(true);
    m_panel.cmdplaystop.setEnabled(true);
    // The window is made at the first arming and reused later; open() starts its channel again
    // after a close.
    if (!m_level)
        m_level = new LevelWindow(m_ctx.engine, m_ctx.dialogs, m_ctx.recorder.RecordInputIndex, m_ctx.quit,
                                  m_window.windowWidget());
    m_level->show();
    m_level->open();
}

void RecorderController::blinkStartPicture() {
    m_panel.PicStart.setVisible(!m_panel.PicStart.isVisible());
}

// Blocks the caller through the count-in, 4 x 1000 + 500 ms, so the song begins after it. The
// encoder and the voice capture are started at the end of that wait.
void RecorderController::StartRecording() {
    showArmedLabels(false);
    for (const char* name : kPlayerTimers)
        m_window.setTimerRunning(name, false);
    m_window.setTimerRunning("TmrStart", true);

    // Count-in: four seconds, then half a second with the picture still, then it stays.
    for (int i = 0; i < 4; ++i) {
        m_ctx.dialogs.yieldPainting();
        m_ctx.dialogs.waitPainting(1000);
    }
    m_ctx.dialogs.yieldPainting();
    m_window.setTimerRunning("TmrStart", false);
    m_ctx.dialogs.waitPainting(500);
    // Blinking may have ended on a hidden picture, so it is shown explicitly.
    m_panel.PicStart.setVisible(true);
    for (const char* name : kPlayerTimers)
        m_window.setTimerRunning(name, true);

    // The song as heard, from its first frame.
    const fs::path backing = tracksFolder() / kBackingTrack;
    // A failed encoder is reported, but the voice is captured all the same.
    m_backingEncoder = m_ctx.engine.encodeStartWavFile(m_ctx.song.PlaybackHandle, backing.string(), 0);
    if (!m_backingEncoder)
        emit errorReported(QStringLiteral("Can't RECORDING"));

    m_window.setTimerRunning("Timer3", true);
    m_panel.Picture2.setEnabled(true);

    // The voice: a WAV image in memory, appended to on the capture thread.
    app::RecorderState& r = m_ctx.recorder;
    // Without its buffer no voice can be captured; the song's own encoding goes on.
    if (!r.RecordBuffer.begin(static_cast<std::uint32_t>(r.RecordBufferSize)))
        return;
    // The callback keeps a plain pointer to the buffer, so the buffer must not be released while
    // the channel runs. A false result from append() ends the capture.
    core::VoiceBuffer* voice = &r.RecordBuffer;
    r.RecordChannel = m_ctx.engine.recordStart(
        44100, 2, 0, [voice](const void* data, std::uint32_t bytes) { return voice->append(data, bytes); });
    // Stays 0 until the measurement, so a take shorter than a second is not trimmed.
    m_voiceLeadFrames = 0;
    if (r.RecordChannel == 0) {
        r.RecordBuffer.release();
        return;
    }
    // Once the song has played a while, how far the voice runs ahead of what is heard.
    QTimer::singleShot(kLeadReadingMs, this, &RecorderController::measureVoiceLead);
}

// Capture starts before the song does, so the voice holds extra frames at its front. At 44100 Hz
// in 16-bit stereo, 194040 bytes are 1.1 seconds; with 1.0 second of the song heard, the voice is
// 0.1 seconds or 4410 frames ahead.
void RecorderController::measureVoiceLead() {
    const engine::Handle rec = m_ctx.recorder.RecordChannel;
    const engine::Handle song = m_ctx.song.PlaybackHandle;
    // The take may have been finished, or the song released, within the second before this runs.
    if (rec == 0 || song == 0)
        return;
    const std::int64_t voiceBytes = m_ctx.engine.recordGetPosition(rec);
    const std::int64_t heard = m_ctx.engine.channelGetPosition(song);
    // A failed position reading keeps the lead at 0.
    if (heard < 0)
        return;
    m_voiceLeadFrames = core::voiceLeadFrames(voiceBytes, m_ctx.engine.channelBytes2Seconds(song, heard));
}

bool RecorderController::writeVoiceTrack() {
    const core::VoiceBuffer& voice = m_ctx.recorder.RecordBuffer;
    const fs::path path = tracksFolder() / kVoiceTrack;
    std::error_code ec;
    // The old track goes first, so a failed write cannot leave an earlier take to be mixed with
    // this song.
    fs::remove(path, ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return true; // as before: a track that cannot be created is silently left out
    out.write(reinterpret_cast<const char*>(voice.data()), voice.length());
    // Closing flushes the last buffered bytes, so a full disk may show up just here; the stream is
    // tested afterwards for that reason.
    out.close();
    if (out)
        return true;
    // A partly written track is removed so that it cannot be mixed.
    fs::remove(path, ec);
    report("The voice track " + path.string() + " could not be written: the disk is full.");
    return false;
}

void RecorderController::showProgressSteps() {
    m_panel.Pbregg.setValue(0);
    m_panel.Pbregg.setVisible(true);
    // The bar is timed, not measured: four waits of one second lead to 20, 40, 60 and 100,
    // whatever the work behind it.
    for (int value : {20, 40, 60, 100}) {
        m_ctx.dialogs.waitPainting(1000);
        m_panel.Pbregg.setValue(value);
    }
    m_panel.Pbregg.setVisible(false);
}

// The order matters: both captures end, the voice is trimmed and written, and then the user is
// asked whether to go on to the mix.
void RecorderController::FinishRecording() {
    app::RecorderState& r = m_ctx.recorder;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so this flag makes sure the one set here is restored once, by
    // this method or by CancelRecording().
    m_busyCursor = true;
    m_panel.PicStart.setVisible(false);
    m_panel.Picture2.setVisible(false);
    emit timer3StopRequested();
    if (isMidi(m_ctx.song.CurrentSongPath))
        m_panel.Cmd_play.setEnabled(false);

    if (m_backingEncoder)
        m_ctx.engine.encodeStop(m_backingEncoder); // completes the file and its header sizes
    m_backingEncoder = {};
    // The buffer may be changed only after this, since the capture thread appends to it until
    // then.
    if (r.RecordChannel != 0)
        m_ctx.engine.recordStop(r.RecordChannel); // no procedure runs after this
    r.RecordChannel = 0;
    // Cutting the lead before the write makes the voice file start level with the song's file, so
    // the two line up in the mix.
    r.RecordBuffer.dropLeadingFrames(m_voiceLeadFrames);
    m_voiceLeadFrames = 0;
    r.RecordBuffer.finish();
    writeVoiceTrack();
    showProgressSteps();

    const MessageAnswer answer =
        m_ctx.dialogs.message(QStringLiteral("Crea Mp3 "), QStringLiteral("Recorder"),
                              MessageIcon::Information, MessageButtons::OkCancel);
    if (answer != MessageAnswer::Ok) {
        CancelRecording();
        return;
    }
    mixAndSave();
    // The mix reads the voice from its file, so the copy in memory can go whether or not mixing
    // succeeded.
    r.RecordBuffer.release();
    m_panel.CmdPlw.setEnabled(false);
    showArmedLabels(false);
    m_panel.CmdRec.setEnabled(false);
    m_panel.cmdplaystop.setEnabled(false);
    if (m_busyCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
}

// Drops the take held in memory and disarms; the two track files already written stay in their
// folder.
void RecorderController::CancelRecording() {
    m_window.setTimerRunning("TimTps", false);
    m_window.setTimerRunning("tmrMidiTest", false);
    m_ctx.recorder.RecordArmed = false;
    m_panel.CmdRec.setEnabled(false);
    showArmedLabels(false);
    m_ctx.recorder.RecordBuffer.release();
    if (m_busyCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    m_ctx.dialogs.message(QStringLiteral("Registrazione Annullata"), QStringLiteral("Sonavel"),
                          MessageIcon::Question, MessageButtons::Ok);
}

void RecorderController::report(const std::string& message) {
    m_ctx.dialogs.message(qs(message), QStringLiteral("Recorder"), MessageIcon::Error, MessageButtons::Ok);
}

// Each step needs the file made by the one before, so a failure, already reported by the step
// itself, ends the chain.
void RecorderController::mixAndSave() {
    if (!mixdown())
        return;
    if (!encodeMp3())
        return;
    m_ctx.dialogs.message(QStringLiteral("Fatto !"), QStringLiteral("Sonavel"), MessageIcon::Question,
                          MessageButtons::Ok);
    save();
    // Freeing the engine closes the output along with its streams, so the signal at the end asks
    // for it to be opened again.
    m_ctx.engine.free();
    std::error_code ec;
    // This MP3 is a working copy. It is deleted after save() even when the user chose no file.
    fs::remove(m_ctx.appFolder / kEncoderOutput, ec);
    emit outputReopenRequested();
}

bool RecorderController::mixdown() {
    m_panel.lblPos.setVisible(true);
    m_panel.CmdRec.setEnabled(false);
    m_panel.LblTm0.setVisible(false);
    m_window.setTimerRunning("tmrMidiTest", false);
    m_panel.Cmd_play.setEnabled(false);
    m_panel.CmdPlw.setEnabled(false);
    m_panel.Picture2.setVisible(false);
    QDir::setCurrent(qs(m_ctx.appFolder.string()));
    // The mix runs inside this call, and the callback yields so that the position label can be
    // drawn meanwhile.
    const core::TrackMixResult mixed = core::mixTracks(
        m_ctx.engine, {(tracksFolder() / kBackingTrack).string(), (tracksFolder() / kVoiceTrack).string()},
        (m_ctx.appFolder / kLiveTrack).string(), [this](std::uint32_t bytes) {
            m_panel.lblPos.setText(QStringLiteral("Pos: ") + QString::number(bytes));
            m_ctx.dialogs.yieldPainting();
            return true;
        });
    m_panel.Sldposition.setValue(0);
    m_panel.lblPos.setVisible(false);
    if (!mixed.ok) {
        report(mixed.message);
        return false;
    }
    return true;
}

bool RecorderController::encodeMp3() {
    QDir::setCurrent(qs(m_ctx.appFolder.string()));
    core::LiveTrackEncodeRequest request;
    request.wavPath = (m_ctx.appFolder / kLiveTrack).string();
    request.folder = m_ctx.appFolder.string();
    // A bare file name, unlike the WAV's full path; save() later looks for the MP3 in the
    // program's folder, which is also the request's folder.
    request.encoderOutput = kEncoderOutput;
    const core::LiveTrackEncodeResult encoded =
        core::encodeLiveTrack(m_ctx.engine, request, [this] { m_ctx.dialogs.yieldPainting(); });
    if (!encoded.ok) {
        report(encoded.message);
        return false;
    }
    return true;
}

void RecorderController::save() {
    FileRequest request;
    request.title = QStringLiteral("Save Mp3 File As");
    request.filterLabel = QStringLiteral("File Mp3 (*.Mp3)");
    request.patterns = {QStringLiteral("*.Mp3")};
    request.defaultSuffix = QStringLiteral("mp3");
    const std::optional<QString> chosen = m_ctx.dialogs.saveFile(request);
    if (!chosen || chosen->isEmpty())
        return; // nothing copied, no tag
    app::TuningChoice& t = m_ctx.tuning;
    // The MIDI player leaves the fine tune it sent in MidiFineTune, and the tuning text for the
    // tag is derived from that value.
    t.ReferenceTuningText = core::tuningTextForFineTune(t.MidiFineTune, t.ReferenceTuningText);
    std::string message;
    if (!core::saveRecording((m_ctx.appFolder / kEncoderOutput).string(), chosen->toStdString(),
                             m_ctx.song.SongTitle, t.ReferenceTuningText, message)) {
        report(message);
        return;
    }
    if (QAction* info = m_window.menuAction("mnutil"))
        info->setEnabled(true);
    m_ctx.dialogs.waitPainting(1000);
}

// Stops the capture without writing or mixing anything, unlike FinishRecording().
void RecorderController::abandon() {
    app::RecorderState& r = m_ctx.recorder;
    if (r.RecordChannel != 0)
        m_ctx.engine.recordStop(r.RecordChannel);
    r.RecordChannel = 0;
}

} // namespace sonavel::ui
