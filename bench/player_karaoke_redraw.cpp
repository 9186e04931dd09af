// The karaoke screen's redraw on a 1920 x 1080 surface: the four-row display painted as
// scaled vector text into a screen-sized image (what the raster backing store receives), one
// syllable further at each frame, on the offscreen platform. Prints the CPU time per whole
// redraw and the share of one core if every frame at the display's rate were redrawn whole;
// then runs the screen itself for ten seconds as it works: a whole redraw at each new
// syllable (`syllables` a second) and the sweep's strip at every frame in between.
//
// usage: player_karaoke_redraw [frames = 600] [refresh Hz = 60] [syllables per second = 5]

#include "CpuTime.h"

#include "core/lyrics/LyricTableFiller.h"
#include "core/lyrics/LyricsLayout.h"
#include "core/midi/LyricTables.h"
#include "ui/midi/KaraokeScreen.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Sixteen lines of six syllables each, a syllable every 200 ms.
std::string lyricText() {
    std::string text;
    const char* words[] = {"Sing ", "a ", "song ", "of ", "the ", "sea"};
    int ms = 0;
    for (int line = 0; line < 16; ++line) {
        for (int s = 0; s < 6; ++s, ms += 200) {
            char tag[32];
            std::snprintf(tag, sizeof tag, "[%02d:%02d.%02d]", ms / 60000, ms / 1000 % 60, ms / 10 % 100);
            text += tag;
            text += s == 0 ? std::string("/") + words[s] : words[s];
        }
        text += "\r\n";
    }
    return text;
}

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    const double refreshHz = argc > 2 ? std::atof(argv[2]) : 60.0;
    const double syllablesPerSecond = argc > 3 ? std::atof(argv[3]) : 5.0;

    sonavel::core::LyricTables tables;
    if (!sonavel::core::LyricTableFiller::showLyrics(lyricText(), tables)) {
        std::fprintf(stderr, "no lyrics\n");
        return 1;
    }
    const std::size_t records = tables.SyllableTable.size();
    sonavel::ui::KaraokeScreen screen{sonavel::ui::KaraokeSource{}};
    QImage surface(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const sonavel::ui::LyricsInks inks;

    // Warm the font and glyph caches as the first seconds of a song would.
    for (std::size_t r = 1; r < records; ++r) {
        const auto frame = sonavel::core::LyricsLayout::forRecord(tables, r);
        QPainter painter(&surface);
        screen.paintDisplay(painter, surface.size(), &frame, inks);
    }

    const double cpu0 = cpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        const auto frame = sonavel::core::LyricsLayout::forRecord(tables, 1 + std::size_t(i) % (records - 1));
        QPainter painter(&surface);
        screen.paintDisplay(painter, surface.size(), &frame, inks);
    }
    const double cpu = cpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double perFrameMs = 1000.0 * cpu / frames;
    std::printf("karaoke redraw, 1920 x 1080: %d frames, %.3f ms CPU per frame (%.3f ms wall)\n", frames,
                perFrameMs, 1000.0 * wall / frames);
    // The background alone: what the text adds on top of filling the surface.
    const double fill0 = cpuSeconds();
    for (int i = 0; i < frames; ++i) {
        QPainter painter(&surface);
        screen.paintDisplay(painter, surface.size(), nullptr, inks);
    }
    std::printf("of which the background fill: %.3f ms CPU per frame\n",
                1000.0 * (cpuSeconds() - fill0) / frames);
    std::printf("every frame redrawn at %.0f Hz: %.1f %% of a core\n", refreshHz,
                100.0 * perFrameMs * refreshHz / 1000.0);
    std::printf("redrawn on change, %.0f syllables a second: %.1f %% of a core\n", syllablesPerSecond,
                100.0 * perFrameMs * syllablesPerSecond / 1000.0);

    // The live screen: the window itself at 1920 x 1080, polling at the display's rate while the
    // display moves on by one syllable `syllables` times a second, for ten seconds.
    std::size_t record = 1;
    qint64 version = 0;
    sonavel::core::LyricsFrame live = sonavel::core::LyricsLayout::forRecord(tables, record);
    sonavel::ui::KaraokeSource source;
    source.frame = [&] { return &live; };
    source.inks = [&] { return inks; };
    source.version = [&] { return version; };
    source.syllable = [&] {
        return std::optional<sonavel::ui::SungSyllable>(
            {tables.SyllableTable[record].Length, 1000.0 / syllablesPerSecond});
    };
    sonavel::ui::KaraokeScreen window(source);
    // As open() does, but at the full-HD size whatever the offscreen screen's size.
    window.setGeometry(0, 0, 1920, 1080);
    window.show();
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &window, &sonavel::ui::KaraokeScreen::refresh);
    poll.start(static_cast<int>(1000.0 / refreshHz));
    QTimer singer;
    QObject::connect(&singer, &QTimer::timeout, [&] {
        record = 1 + record % (records - 1);
        live = sonavel::core::LyricsLayout::forRecord(tables, record);
        ++version;
    });
    singer.start(static_cast<int>(1000.0 / syllablesPerSecond));
    int painted = 0;
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            *count += e->type() == QEvent::Paint;
            return false;
        }
    } counter(&painted);
    window.installEventFilter(&counter);
    QTimer::singleShot(10000, &app, &QCoreApplication::quit);
    const double live0 = cpuSeconds();
    QApplication::exec();
    const double liveCpu = cpuSeconds() - live0;
    std::printf("live screen %d x %d for 10 s, %.0f syllables a second: %d repaints, %.1f %% of a core\n",
                window.width(), window.height(), syllablesPerSecond, painted, 100.0 * liveCpu / 10.0);
    return 0;
}
