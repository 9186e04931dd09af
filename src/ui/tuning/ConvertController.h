#pragma once
// CONVERT and ANNULLA: the checks before a retuning conversion (song loaded, audio, confirmed,
// measured at 440 Hz, target chosen), then the conversion itself on a worker thread while the
// window shows its progress and stays responsive, and the converted-files command at the end.
// Created by the main window; its functions run on the UI thread only. The worker touches
// nothing but its own engine, the request and the shared progress record.

#include "core/tuning/ReferencePitch.h"
#include "core/tuning/SongConversion.h"
#include "ui/app/ShellContext.h"
#include "ui/tuning/ConvertPanel.h"

#include <QObject>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QTimer;

namespace sonavel::ui {

class WindowParts;

class ConvertController : public QObject {
    Q_OBJECT
public:
    ConvertController(WindowParts& window, ShellContext& context);
    ~ConvertController() override;

    void pressConvert(); // the checks, then ConvertSong
    void pressAnnulla(); // asks the running conversion to stop
    bool converting() const { return m_converting; }

    // The measurement; GetPitch over the shared engine unless a test installs another.
    using Measure = std::function<core::PitchResult(const std::string& path)>;
    void setMeasure(Measure measure) { m_measure = std::move(measure); }

    // The conversion run on the worker; convertSong over an engine of its own unless a test
    // installs another. It must honour progress.cancelRequested.
    using Convert =
        std::function<core::ConversionResult(const core::ConversionRequest&, core::ConversionProgress&)>;
    void setConvert(Convert convert) { m_convert = std::move(convert); }

    // "<caption>-<file name of songPath>", the name of a result in CONVERT.
    static std::string resultName(const std::string& caption, const std::string& songPath);

signals:
    // Emitted once a conversion has ended (done, cancelled or failed) and the window is idle.
    void conversionFinished();
    // A conversion has written its result: the converted-files command runs.
    void convertedFileReady();

public:
    void abandon(); // the program ends: a running conversion is cancelled and waited for

private:
    void ConvertSong();
    void refuse();
    void poll();
    void finish();
    void returnToIdle();
    void stopWorker();
    void paintTarget(const QColor& colour);
    void setConvertShown(bool shown);
    std::size_t targetSlot() const; // m_targetIndex as an index of CmdSolf
    std::array<QWidget*, 4> lockedWhileConverting();

    WindowParts& m_window; // for the player timers
    ConvertPanel m_panel;
    ShellContext& m_ctx;
    Measure m_measure;
    Convert m_convert;

    std::thread m_worker;
    std::unique_ptr<core::ConversionProgress> m_progress;
    std::atomic<bool> m_workerDone{false};
    core::ConversionResult m_result; // written by the worker before m_workerDone
    QTimer* m_poll = nullptr;
    bool m_converting = false;
    int m_targetIndex = 0;
};

} // namespace sonavel::ui
