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
    : QObject(window.windowWidget()), m_window(window), m_ctx(context) {
    if (auto* out = m_window.control<QAbstractButton>("CmdOut"))
        connect(out, &QAbstractButton::clicked, this, &OutputController::runOutput);
    if (ConvertedPlayer* p = player())
        p->setEngine(&m_ctx.engine);
}

ConvertedPlayer* OutputController::player() const {
    return m_window.control<ConvertedPlayer>("WindowsMediaPlayer1");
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
    for (int i = 0; i < static_cast<int>(core::kTargetCount); ++i) {
        if (auto* b = m_window.control<SonaButton>("CmdSolf(" + std::to_string(i) + ")"))
            b->setBackColour(toQColor(core::kTargetNormal));
    }
    if (auto* freq = m_window.control<QLabel>("LblFreq"))
        freq->clear();
    if (QWidget* play = m_window.control("CmdPlw"))
        play->setEnabled(false);

    m_ctx.dialogs.wait(kBeforeDialogMs);
    const std::optional<QString> chosen = m_ctx.dialogs.openFile(convertedFileRequest());
    if (!chosen)
        return;
    m_ctx.dialogs.wait(kBeforePlayMs);
    if (ConvertedPlayer* p = player()) {
        p->setEnabled(true);
        p->setUrl(*chosen);
    }
}

} // namespace sonavel::ui
