/*
 * Takes a retuning conversion from the button press back to an idle window. pressConvert runs the
 * checks and the measurement, then ConvertSong fills a request and starts a worker thread. The
 * worker reports through m_progress, m_result and m_workerDone, while a timer on the UI thread
 * calls poll to show the position and to call finish once the worker is done. finish joins the
 * thread before it reads the result and frees the progress record. Cancelling only raises flags,
 * so a cancelled run ends by the same route; abandon and the destructor join directly instead.
 */
#include "ui/tuning/ConvertController.h"

#include "core/app/AppFolder.h"
#include "core/app/MainWindowLayout.h"
#include "core/audio/SongKind.h"
#include "core/tuning/SolfeggioTargets.h"
#include "core/tuning/TuningVerdict.h"
#include "ui/app/QtText.h"
#include "ui/app/WaitCursor.h"
#include "ui/app/WindowParts.h"
#include "ui/widgets/Look.h"
#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace sonavel::ui {

namespace {
constexpr int kPollMs = 50;
constexpr const char* kRefusal =
    "La frequenza del brano, è diversa di 440Hertz, la conversione non è possibile.";

// The Hz number at the start of a target caption: "432" for "432 Hz".
std::string hertzTag(const std::string& caption) {
    std::string tag;
    for (char c : caption) {
        // Stops at the first character that is not a digit, so a caption without a leading digit
        // gives an empty tag.
        if (c < '0' || c > '9')
            break;
        tag += c;
    }
    return tag;
}
} // namespace

// m_measure holds a reference to the context's engine, so that engine must outlive this
// controller.
ConvertController::ConvertController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_panel(ConvertPanel::resolve(window)),
      m_ctx(context),
      m_measure([&engine = context.engine](const std::string& path) { return core::GetPitch(engine, path); }),
      m_convert([](const core::ConversionRequest& request, core::ConversionProgress& progress) {
          // An engine of its own: the conversion never shares streams with the player, and
          // closing the player's output cannot pull them away mid-song.
          engine::Engine own;
          return core::convertSong(own, request, progress);
      }) {
    connect(&m_panel.Cmd_Convert, &QAbstractButton::clicked, this, &ConvertController::pressConvert);
    connect(&m_panel.Cmd_Annulla, &QAbstractButton::clicked, this, &ConvertController::pressAnnulla);
    m_poll = new QTimer(this);
    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &ConvertController::poll);
}

// Destroying a std::thread that is still joinable ends the program, so the worker is joined before
// the members go.
ConvertController::~ConvertController() {
    stopWorker();
}

std::string ConvertController::resultName(const std::string& caption, const std::string& songPath) {
    const auto slash = songPath.find_last_of('/');
    return caption + "-" + (slash == std::string::npos ? songPath : songPath.substr(slash + 1));
}

// The clamp keeps the array access in range: -1 becomes 0, and kTargetCount becomes the last slot.
std::size_t ConvertController::targetSlot() const {
    return static_cast<std::size_t>(std::clamp(m_targetIndex, 0, static_cast<int>(core::kTargetCount) - 1));
}

// ConvertSong disables this list and returnToIdle enables it again, so a control added here is
// both locked and released.
std::array<QWidget*, 4> ConvertController::lockedWhileConverting() {
    return {&m_panel.CmdCarica, &m_panel.Cmd_Convert, &m_panel.CmdOut, &m_panel.CmdPlw};
}

void ConvertController::paintTarget(const QColor& colour) {
    m_panel.CmdSolf[targetSlot()]->setBackColour(colour);
}

void ConvertController::setConvertShown(bool shown) {
    m_panel.Cmd_Convert.setVisible(shown);
    m_panel.Cmd_Annulla.setVisible(!shown);
}

void ConvertController::pressConvert() {
    // A second start would assign to a std::thread that is still joinable, which ends the program.
    if (m_converting)
        return;
    if (m_ctx.song.CurrentSongPath.empty()) {
        m_ctx.dialogs.message(QStringLiteral("Caricare un brano Audio"), QString(), MessageIcon::Information,
                              MessageButtons::Ok);
        return;
    }
    const std::string ending = core::lastCharsLower(m_ctx.song.CurrentSongPath, 3);
    if (ending == "mid" || ending == "kar") {
        m_ctx.dialogs.message(QStringLiteral("Solo Brani Audio"), QStringLiteral("Tessaline"),
                              MessageIcon::Information, MessageButtons::Ok);
        return;
    }
    if (m_ctx.dialogs.message(QStringLiteral("Confermi ?"), QString(), MessageIcon::Information,
                              MessageButtons::YesNo) != MessageAnswer::Yes)
        return;

    // Declared outside the block below so that the WaitCursor is gone before a message box opens,
    // while the result lives on.
    core::PitchResult measured = core::PitchResult::failure(0, {});
    {
        const WaitCursor busy;
        measured = m_measure(m_ctx.song.CurrentSongPath);
    }
    if (!measured.ok()) {
        m_ctx.dialogs.message(qs(measured.message()), QString(), MessageIcon::None, MessageButtons::Ok);
        return;
    }
    m_panel.LblFreqS.setProperty("text", qs(measured.caption()));
    const QString shown = m_panel.LblFreqS.property("text").toString();
    // The check reads back the caption just shown, so it judges the number the user sees. A
    // caption that yields no number counts as 0 and is refused.
    const long long v = core::wholeHertzFromCaption(shown.toStdString()).value_or(0);
    // Set before the check because refuse repaints the button that m_targetIndex points to.
    m_targetIndex = m_ctx.tuning.SelectedTargetIndex;
    if (v != 440 && v != 441 && v != 439) {
        refuse();
        return;
    }
    // An offset of exactly 0.0 counts as no target chosen; the user is then asked to pick one and
    // nothing starts.
    if (m_ctx.tuning.SelectedPitchOffset != 0.0) {
        paintTarget(QColor(0, 0, 0));
        setConvertShown(false);
        ConvertSong();
        return;
    }
    m_ctx.dialogs.message(QStringLiteral("Scegliere la Frequenza di conversione"), QString(),
                          MessageIcon::Information, MessageButtons::Ok);
}

void ConvertController::refuse() {
    m_ctx.dialogs.message(QString::fromUtf8(kRefusal), QString(), MessageIcon::Error, MessageButtons::Ok);
    setConvertShown(true);
    m_panel.CmdCarica.setEnabled(true);
    paintTarget(toQColor(core::kTargetNormal));
    m_panel.LblFreq.clear();
    // Without a playback handle there is nothing to release, and the player's buttons keep their
    // state.
    if (m_ctx.song.PlaybackHandle != 0) {
        m_ctx.session.release();
        // The player is left as after a stop: nothing more to read, Play possible again.
        for (const char* name : {"tmrPlaybackPosition", "tmrSpectrum"})
            m_window.setTimerRunning(name, false);
        m_panel.CmdStw.setEnabled(false);
        m_panel.CmdPause.setEnabled(false);
        m_panel.CmdPlw.setEnabled(true);
    }
}

// Prepares everything on the UI thread, starts the worker and returns at once; poll takes over
// from there. The caller must have made sure that no worker is running.
void ConvertController::ConvertSong() {
    // While this is set, pressTarget in TargetController stores no new offset or index.
    m_ctx.song.AudioBusy = true;
    for (QWidget* w : lockedWhileConverting())
        w->setEnabled(false);
    m_panel.Label1.show();
    m_panel.lblPos.setText(QStringLiteral("Pos: 0"));
    m_panel.lblPos.show();

    const auto& row = core::solfeggioTargets()[static_cast<std::size_t>(
        std::clamp(m_targetIndex, 0, static_cast<int>(core::kTargetCount) - 1))];
    // The button's own caption names the result, with the table's caption as the fallback for an
    // empty one. "432 Hz" and "/music/a.mp3" give the file "432 Hz-a.mp3" and the tag "432".
    std::string targetCaption = m_panel.CmdSolf[targetSlot()]->property("text").toString().toStdString();
    if (targetCaption.empty())
        targetCaption = std::string(row.caption);

    core::ConversionRequest request;
    request.sourcePath = m_ctx.song.CurrentSongPath;
    request.semitones = m_ctx.tuning.SelectedPitchOffset;
    // CONVERT is the program's own folder: one removed since start-up is made again.
    const std::filesystem::path convertFolder = m_ctx.appFolder / std::string(core::kConvertFolder);
    // A failure to make the folder is not reported here; the conversion is started all the same.
    std::error_code ignored;
    std::filesystem::create_directories(convertFolder, ignored);
    request.resultPath = (convertFolder / resultName(targetCaption, m_ctx.song.CurrentSongPath)).string();
    request.encoderFolder = m_ctx.appFolder.string();
    request.targetTag = hertzTag(targetCaption);

    // The record, the result and the flag are reset before the thread exists. Clearing
    // m_workerDone later could wipe out the signal of a fast worker, and poll would then never
    // call finish.
    m_progress = std::make_unique<core::ConversionProgress>();
    m_result = {};
    m_workerDone = false;
    m_converting = true;
    m_ctx.session.converting(true);
    // The request and the function are copied into the thread, but the progress record is a bare
    // pointer, so m_progress may be reset only after the join.
    m_worker = std::thread([this, request, convert = m_convert, progress = m_progress.get()] {
        core::ConversionResult result;
        // An exception that leaves a thread's function ends the program, so each one is turned
        // into a Failed result.
        try {
            result = convert(request, *progress);
        } catch (const std::exception& e) {
            result = {core::ConversionOutcome::Failed, e.what()};
        } catch (...) {
            result = {core::ConversionOutcome::Failed, "The conversion stopped with an unexpected error."};
        }
        // The result is written before the release store; the acquire load in poll therefore sees
        // it complete.
        m_result = std::move(result);
        m_workerDone.store(true, std::memory_order_release);
    });
    m_poll->start();
}

// Returns without waiting: the buttons stay locked until the conversion notices the flag and poll
// sees the worker end. With no run there is no record to flag.
void ConvertController::pressAnnulla() {
    m_ctx.conversion.ConvertCancelRequested = true;
    if (m_progress)
        m_progress->cancelRequested = true;
}

void ConvertController::poll() {
    if (!m_progress)
        return;
    m_panel.lblPos.setText(QStringLiteral("Pos: ") + QString::number(m_progress->bytePosition.load()));
    if (m_workerDone.load(std::memory_order_acquire))
        finish();
}

// The timer stops first so that no further poll is due, then the flag is raised, and the join
// blocks until the conversion returns. A repeated call is harmless, as the thread is no longer
// joinable.
void ConvertController::stopWorker() {
    m_poll->stop();
    if (m_progress)
        m_progress->cancelRequested = true;
    if (m_worker.joinable())
        m_worker.join();
}

void ConvertController::finish() {
    stopWorker();
    // The worker has been joined, so m_result has no other user; the copy stays valid when the
    // next ConvertSong clears the member.
    const core::ConversionResult result = m_result;
    m_progress.reset();
    m_converting = false;
    m_ctx.session.converting(false);

    // A cancelled run does not return here: it goes on through the common clean-up below and skips
    // both the failure and the success message.
    if (result.outcome == core::ConversionOutcome::Cancelled) {
        m_ctx.dialogs.message(QStringLiteral("Annullato"), QString(), MessageIcon::Question,
                              MessageButtons::Ok);
        setConvertShown(true);
        paintTarget(toQColor(core::kTargetNormal));
        m_panel.LblFreq.clear();
    }
    m_ctx.song.AudioBusy = false;
    paintTarget(toQColor(core::kTargetNormal));
    m_panel.Label1.hide();

    if (result.outcome == core::ConversionOutcome::Failed) {
        const QString text =
            result.message.empty() ? QStringLiteral("The conversion failed.") : qs(result.message);
        m_ctx.dialogs.message(text, QStringLiteral("Sonavel"), MessageIcon::Error, MessageButtons::Ok);
    } else if (result.outcome == core::ConversionOutcome::Done) {
        m_ctx.dialogs.message(QStringLiteral("Fatto!"), QStringLiteral("Sonavel"), MessageIcon::Information,
                              MessageButtons::Ok);
        // Comes before returnToIdle, so a directly connected slot runs while the buttons are still
        // locked, and CmdPlw is enabled afterwards even if runOutput disabled it.
        emit convertedFileReady();
    }
    returnToIdle();
    emit conversionFinished();
}

// The common last step of finish and abandon, whatever the outcome was.
void ConvertController::returnToIdle() {
    for (QWidget* w : lockedWhileConverting())
        w->setEnabled(true);
    setConvertShown(true);
    paintTarget(toQColor(core::kTargetNormal));
    m_panel.lblPos.hide();
    m_ctx.conversion.ConvertCancelRequested = false;
    // The encoder's working file never outlives a conversion.
    std::error_code ignored;
    // A file that does not exist is no error for remove, and other failures are dropped through
    // the error code.
    std::filesystem::remove(m_ctx.appFolder / "output.mp3", ignored);
}

// The program is ending (the exit question was answered yes): stop the conversion and wait
// for it, so that no half-written file and no running worker is left behind.
void ConvertController::abandon() {
    if (!m_converting)
        return;
    // Blocks the UI thread until the worker returns. Unlike finish, this path shows no message,
    // emits no signal and drops the result.
    stopWorker();
    m_progress.reset();
    m_converting = false;
    m_ctx.song.AudioBusy = false;
    m_ctx.session.converting(false);
    m_panel.Label1.hide();
    returnToIdle();
}

} // namespace sonavel::ui
