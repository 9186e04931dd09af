/*
 * Lets the user pick a converted file and hands it to the embedded player. runOutput does the
 * whole command in sequence: it resets the target display, waits, opens the dialog with the
 * request from convertedFileRequest, waits again and passes the choice to the player. It keeps no
 * state between calls.
 */
#include "ui/tuning/OutputController.h"

#include "core/app/AppFolder.h"
#include "core/app/MainWindowLayout.h"
#include "core/tuning/SolfeggioTargets.h"
#include "ui/app/WindowParts.h"
#include "ui/widgets/ConvertedPlayer.h"
#include "ui/widgets/Look.h"
#include "ui/widgets/SonaButton.h"

#include <QAbstractButton>
#include <QLabel>

#include <string>

namespace sonavel::ui {

namespace {
constexpr int kBeforeDialogMs = 1000;
constexpr int kBeforePlayMs = 2000;
} // namespace

OutputController::OutputController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_panel(OutputPanel::resolve(window)),
      m_ctx(context) {
    connect(&m_panel.CmdOut, &QAbstractButton::clicked, this, &OutputController::runOutput);
    // Set once here, so the player has its engine before runOutput can give it a file.
    m_panel.WindowsMediaPlayer1.setEngine(&m_ctx.engine);
}

ConvertedPlayer* OutputController::player() const {
    return &m_panel.WindowsMediaPlayer1;
}

FileRequest OutputController::convertedFileRequest() const {
    FileRequest request;
    request.title = QStringLiteral("Load Converted File");
    const std::filesystem::path folder = m_ctx.appFolder / std::string(core::kConvertFolder);
    request.initialFolder = QString::fromStdString(folder.string());
    request.filterLabel = QStringLiteral("File Audio (mp3/wav/)");
    request.patterns = {QStringLiteral("*.mp3"), QStringLiteral("*.wav")};
    return request;
}

void OutputController::runOutput() {
    for (SonaButton* b : m_panel.CmdSolf)
        b->setBackColour(toQColor(core::kTargetNormal));
    m_panel.LblFreq.clear();
    m_panel.CmdPlw.setEnabled(false);

    m_ctx.dialogs.wait(kBeforeDialogMs);
    const std::optional<QString> chosen = m_ctx.dialogs.openFile(convertedFileRequest());
    // A cancelled dialog ends the command without touching the player; the display has been reset
    // by then.
    if (!chosen)
        return;
    m_ctx.dialogs.wait(kBeforePlayMs);
    // The player is enabled before it receives the file.
    m_panel.WindowsMediaPlayer1.setEnabled(true);
    m_panel.WindowsMediaPlayer1.setUrl(*chosen);
}

} // namespace sonavel::ui
