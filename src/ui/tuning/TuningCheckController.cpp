/*
 * Measures the reference pitch of a chosen file and reports a verdict on it. The menu action runs
 * one straight sequence: file dialog, blocking measurement, caption, verdict message. Cancelling
 * the dialog or a failed measurement ends it early, and by then the current song path is already
 * cleared.
 */
#include "ui/tuning/TuningCheckController.h"

#include "core/tuning/TuningVerdict.h"
#include "ui/app/QtText.h"
#include "ui/app/WaitCursor.h"
#include "ui/app/WindowParts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QVariant>

namespace sonavel::ui {

// The measurement captures a reference to the engine in the context, so that engine must outlive
// this controller.
TuningCheckController::TuningCheckController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_ctx(context), m_panel(TuningCheckPanel::resolve(window)),
      m_measure(
          [&engine = context.engine](const std::string& path) { return core::GetPitch(engine, path); }) {
    connect(&m_panel.cvmenu, &QAction::triggered, this, &TuningCheckController::runCheck);
}

void TuningCheckController::cancelled() {
    m_panel.Cmd_play.setEnabled(false);
    m_panel.BtnMix.setEnabled(false);
    m_panel.CmdCarica.setEnabled(true);
    m_panel.MnuOpenSong.setEnabled(true);
}

void TuningCheckController::runCheck() {
    // Cleared before the dialog opens, so the song is forgotten even on cancel.
    m_ctx.song.CurrentSongPath.clear();
    // The song dialog is one for the whole window: it opens where it was last left.
    const std::optional<QString> chosen = m_ctx.dialogs.openFile(loadSongRequest(m_ctx.songDialogFolder));
    if (!chosen) {
        cancelled();
        return;
    }
    m_ctx.songDialogFolder = QFileInfo(*chosen).absolutePath();
    m_panel.LabelSongLength.setProperty("text", *chosen);

    // Placeholder declared outside the block so that the result outlives the wait cursor, which
    // must be gone before a message box opens.
    core::PitchResult result = core::PitchResult::failure(0, {});
    {
        const WaitCursor busy;
        result = m_measure(QFile::encodeName(*chosen).toStdString());
    }
    if (!result.ok()) {
        m_ctx.dialogs.message(qs(result.message()), QString(), MessageIcon::None, MessageButtons::Ok);
        return;
    }
    m_panel.LblFreqS.setProperty("text", qs(result.caption()));
    const QString caption = m_panel.LblFreqS.property("text").toString();
    // The verdict comes from the caption as displayed; one without a readable number counts as 0
    // Hz.
    const long long wholeHertz = core::wholeHertzFromCaption(caption.toStdString()).value_or(0);
    const core::TuningVerdict verdict = core::verdictForWholeHertz(wholeHertz);
    m_ctx.dialogs.message(qs(core::verdictText(verdict)), QString(), MessageIcon::Question,
                          MessageButtons::Ok);
}

} // namespace sonavel::ui
