#include "ui/tuning/TuningCheckController.h"

#include "core/tuning/TuningVerdict.h"
#include "ui/app/QtText.h"
#include "ui/app/WaitCursor.h"
#include "ui/app/WindowParts.h"

#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QVariant>

namespace sonavel::ui {

TuningCheckController::TuningCheckController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_ctx(context),
      m_measure(
          [&engine = context.engine](const std::string& path) { return core::GetPitch(engine, path); }) {
    if (QAction* item = m_window.menuAction("cvmenu")) {
        connect(item, &QAction::triggered, this, &TuningCheckController::runCheck);
    }
}

void TuningCheckController::setCaption(std::string_view control, const QString& text) {
    if (QWidget* widget = m_window.control(control)) {
        widget->setProperty("text", text);
    }
}

void TuningCheckController::cancelled() {
    if (QWidget* play = m_window.control("Cmd_play")) {
        play->setEnabled(false);
    }
    if (QWidget* mix = m_window.control("BtnMix")) {
        mix->setEnabled(false);
    }
    if (QWidget* load = m_window.control("CmdCarica")) {
        load->setEnabled(true);
    }
    if (QAction* open = m_window.menuAction("MnuOpenSong")) {
        open->setEnabled(true);
    }
}

void TuningCheckController::runCheck() {
    m_ctx.song.CurrentSongPath.clear();
    const std::optional<QString> chosen = m_ctx.dialogs.openFile(loadSongRequest(QString()));
    if (!chosen) {
        cancelled();
        return;
    }
    setCaption("LabelSongLength", *chosen);

    core::PitchResult result = core::PitchResult::failure(0, {});
    {
        const WaitCursor busy;
        result = m_measure(QFile::encodeName(*chosen).toStdString());
    }
    if (!result.ok()) {
        m_ctx.dialogs.message(qs(result.message()), QString(), MessageIcon::None, MessageButtons::Ok);
        return;
    }
    setCaption("LblFreqS", qs(result.caption()));

    QString caption;
    if (QWidget* label = m_window.control("LblFreqS")) {
        caption = label->property("text").toString();
    } else {
        caption = qs(result.caption());
    }
    const long long wholeHertz = core::wholeHertzFromCaption(caption.toStdString()).value_or(0);
    const core::TuningVerdict verdict = core::verdictForWholeHertz(wholeHertz);
    m_ctx.dialogs.message(qs(core::verdictText(verdict)), QString(), MessageIcon::Question,
                          MessageButtons::Ok);
}

} // namespace sonavel::ui
