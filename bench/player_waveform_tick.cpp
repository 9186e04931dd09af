// One waveform tick as the window runs it: reading the latest 368 frames of the playing
// stream, drawing the raster, converting it to pixels and painting both panels (the blit),
// on the offscreen platform with the dummy audio driver. Prints the median, 99th percentile
// and worst tick in microseconds.
//
// usage: player_waveform_tick [ticks = 2000]

#include "ui/app/Dialogs.h"
#include "ui/app/MainWindow.h"
#include "ui/app/Shell.h"
#include "ui/audio/PlayerController.h"
#include "ui/visual/WaveformController.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <vector>

namespace {

// Answers every question "OK" and cancels every file and print dialog: nothing here asks.
class SilentDialogs : public sonavel::ui::Dialogs {
public:
    sonavel::ui::MessageAnswer message(const QString&, const QString&, sonavel::ui::MessageIcon,
                                       sonavel::ui::MessageButtons) override {
        return sonavel::ui::MessageAnswer::Ok;
    }
    std::optional<QString> openFile(const sonavel::ui::FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const sonavel::ui::FileRequest&) override { return std::nullopt; }
    void wait(int) override {}
    bool choosePrinter(QPrinter&) override { return false; }
};

// A loud stereo song with the channels far apart: long vertical runs, the costly case.
bool writeSong(const std::string& path, double seconds) {
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f)
        return false;
    const auto frames = static_cast<std::size_t>(seconds * 44100);
    std::vector<float> data(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        data[i * 2] = static_cast<float>(0.95 * std::sin(2 * std::numbers::pi * 1500 * t));
        data[i * 2 + 1] = static_cast<float>(-0.95 * std::sin(2 * std::numbers::pi * 2300 * t));
    }
    sf_writef_float(f, data.data(), static_cast<sf_count_t>(frames));
    sf_close(f);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const int ticks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QTemporaryDir home;
    setenv("SONAVEL_HOME", home.path().toUtf8().constData(), 1);
    int qtArgc = 1;
    char name[] = "player_waveform_tick";
    char* qtArgv[] = {name, nullptr};
    QApplication app(qtArgc, qtArgv);

    const std::string song = QDir(home.path()).filePath(QStringLiteral("song.wav")).toStdString();
    if (!writeSong(song, 60.0)) {
        std::fprintf(stderr, "cannot write the test song\n");
        return 1;
    }
    SilentDialogs dialogs;
    sonavel::ui::Shell shell(dialogs, sonavel::core::defaultEngineModules(), [] {});
    if (!shell.start(true)) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    auto& window = *shell.window();
    shell.model().session.song().CurrentSongPath = song;
    window.controller<sonavel::ui::PlayerController>()->play();
    window.timer("tmrSpectrum")->stop(); // ticks are driven here, one at a time
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    auto* waveform = window.controller<sonavel::ui::WaveformController>();
    QWidget* panels[] = {window.control("Picture1"), window.control("Picture5")};
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(ticks));
    for (int i = 0; i < ticks; ++i) {
        const auto start = Clock::now();
        waveform->tick();
        for (QWidget* p : panels)
            p->repaint();
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(us.begin(), us.end());
    std::printf(
        "waveform tick incl. both panels painted, %d ticks: median %.0f us, p99 %.0f us, worst %.0f us\n",
        ticks, us[us.size() / 2], us[us.size() * 99 / 100], us.back());
    return 0;
}
