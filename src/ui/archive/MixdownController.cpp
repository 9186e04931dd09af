/*
 * Mixes the tracks unpacked in the archive folder into one WAVE file, offers a copy of it to the
 * user and then empties the folder. One button press drives the whole sequence on the UI thread,
 * and a progress callback keeps the window painting between blocks. Success and failure meet again
 * at the end, where the engine is freed, the track files are deleted and the output is asked to
 * reopen.
 */
#include "ui/archive/MixdownController.h"

#include "core/app/AppFolder.h"
#include "core/archive/ArchiveMixdown.h"
#include "ui/app/QtText.h"
#include "ui/app/WaitCursor.h"
#include "ui/app/WindowParts.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLabel>

#include <algorithm>
#include <filesystem>

namespace sonavel::ui {

namespace {
namespace fs = std::filesystem;
// One progress step per million bytes: 37500000 bytes show as 37, and from 100000000 bytes on the
// bar stays at 100.
constexpr std::int64_t kBytesPerProgressStep = 1000000;
constexpr int kProgressFull = 100;
constexpr int kWaitAfterSaveMs = 1000;
} // namespace

MixdownController::MixdownController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context),
      m_panel(MixdownPanel::resolve(window)) {
    connect(&m_panel.BtnMix, &QAbstractButton::clicked, this, &MixdownController::mixDown);
}

void MixdownController::mixDown() {
    const fs::path tmpk = m_ctx.appFolder / core::kArchiveFolder;
    const fs::path mixed = m_ctx.appFolder / "LiveTrack.wav";
    core::MixdownResult result;
    {
        // The inner scope bounds the wait cursor: it ends before the message and save dialogs
        // open.
        const WaitCursor busy;
        m_panel.BtnMix.setEnabled(false);
        m_window.setTimerRunning("tmrMidiTest", false);
        QDir::setCurrent(QString::fromStdString(m_ctx.appFolder.string()));

        // The track places of the unpacked archive, ticked (which restores their sliders).
        const auto names = core::archiveTrackNames(core::listFolderFiles(tmpk.string()));
        // Both limits matter: the folder may hold fewer tracks than the panel has places, and more
        // names than places must not index past the arrays.
        for (std::size_t t = 0; t < names.size() && t < MixdownPanel::kTracks; ++t) {
            m_panel.Check1[t]->setEnabled(true);
            m_panel.Check1[t]->setChecked(true);
        }
        // Read after the ticking above, because ticking restores the sliders; read earlier, the
        // values could be those from before the restore. All places are read, including those
        // without a track.
        std::array<int, core::kMaxArchiveTracks> sliders{};
        for (std::size_t t = 0; t < sliders.size(); ++t)
            sliders[t] = m_panel.Slider2[t]->value();

        m_running = true;
        std::error_code ec;
        // The error code overload does not throw, and a missing file from an earlier mix is no
        // error.
        fs::remove(mixed, ec);
        m_panel.Pbregg.setValue(0);
        m_panel.Pbregg.show();
        result = core::mixdownArchiveFolder(
            m_ctx.engine, tmpk.string(), sliders, mixed.string(), [this](std::int64_t bytes) {
                m_bytes = bytes;
                m_panel.lblPos.setText(QStringLiteral("Pos: ") + QString::number(bytes));
                m_panel.Pbregg.setValue(
                    static_cast<int>(std::min<std::int64_t>(kProgressFull, bytes / kBytesPerProgressStep)));
                // Repaints and timers run between blocks; clicks wait until the mix is done.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                // The callback answers with the running flag, which is true from before the mix
                // starts until mixdownArchiveFolder has returned.
                return m_running;
            });
        m_running = false;
        m_panel.Pbregg.setValue(kProgressFull);
        m_panel.Pbregg.hide();
        m_bytes = 0;
    }

    if (!result.ok) {
        m_ctx.dialogs.message(QStringLiteral("The mix could not be written: ") + qs(result.message),
                              QStringLiteral("Sonavel"), MessageIcon::Error, MessageButtons::Ok);
    } else {
        m_ctx.dialogs.message(QStringLiteral("Fatto!"), QStringLiteral("Sonavel"), MessageIcon::Question,
                              MessageButtons::Ok);
        FileRequest request;
        request.title = QStringLiteral("Save WAVE File As");
        request.filterLabel = QStringLiteral("File Wave (*.wav)");
        request.patterns = {QStringLiteral("*.wav")};
        request.defaultSuffix = QStringLiteral("wav");
        // A cancelled dialog and an empty name both skip the copy, and the mix then remains only
        // as LiveTrack.wav in the application folder.
        if (const auto chosen = m_ctx.dialogs.saveFile(request); chosen && !chosen->isEmpty()) {
            std::error_code ec;
            fs::copy_file(mixed, fs::path(chosen->toStdString()), fs::copy_options::overwrite_existing, ec);
            if (ec)
                m_ctx.dialogs.message(QStringLiteral("The file could not be saved: ") + *chosen,
                                      QStringLiteral("Sonavel"), MessageIcon::Error, MessageButtons::Ok);
        }
        m_panel.mnutil.setEnabled(true);
        m_ctx.dialogs.wait(kWaitAfterSaveMs);
    }

    // The unpacked tracks go: the archive must be loaded again to be played.
    m_ctx.engine.free();
    std::error_code ec;
    // Iteration errors go to ec and end the loop, so an absent folder simply gives no passes.
    // Deletion errors go to kindError, so one file that cannot be removed does not keep the
    // others. Subfolders are left in place.
    for (fs::directory_iterator it(tmpk, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (!it->is_directory(kindError))
            fs::remove(it->path(), kindError);
    }
    emit outputReopenRequested();
}

} // namespace sonavel::ui
