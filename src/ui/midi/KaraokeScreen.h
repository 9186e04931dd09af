#pragma once
// The karaoke screen: a full-screen window showing the same four-row lyrics display as
// Picture3, read from the lyrics controller's tables and clocks through a KaraokeSource. The
// display is painted as vector text scaled to the window, never a stretched picture. Where
// Picture3 lights the syllable being sung at once, the screen sweeps the highlight across it
// over the syllable's duration, repainting only that strip at the screen's refresh rate; a
// new display is painted whole on the next frame. Esc or a click closes it. Owned by the
// console controller; UI thread only.

#include "core/lyrics/LyricsLayout.h"
#include "ui/midi/LyricsRenderer.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace sonavel::ui {

// The syllable being sung: the last `characters` of the current row's sung part, sung for
// `durationMs` (until the next syllable starts).
struct SungSyllable {
    int characters = 0;
    double durationMs = 0;
};

struct KaraokeSource {
    // The display to show, or nullptr while Picture3 is erased.
    std::function<const core::LyricsFrame*()> frame;
    std::function<LyricsInks()> inks;
    // Changes whenever the display is drawn again or erased.
    std::function<qint64()> version;
    // The syllable the display ends at; nothing for none (the preview before the first one).
    std::function<std::optional<SungSyllable>()> syllable;
};

class KaraokeScreen : public QWidget {
    Q_OBJECT
public:
    // Rows lie between 40 and 192 pixels of the display; this much height is scaled to the window.
    static constexpr int kDisplayHeight = 232;
    // Below this many display pixels across, the window's width sets the scale instead.
    static constexpr int kMinDisplayWidth = 400;
    // Display pixels kept clear left and right of the rows.
    static constexpr int kMargin = 12;
    // Bounds of the sweep over one syllable: a pause after it does not slow the sweep down.
    static constexpr double kMinSweepMs = 60;
    static constexpr double kMaxSweepMs = 1500;
    // Display pixels a row's glyphs reach below its top (32-pixel rows with descenders).
    static constexpr int kRowExtent = 40;

    explicit KaraokeScreen(KaraokeSource source, QWidget* parent = nullptr);

    // Shows the screen full-screen and starts following the display.
    void open();
    // Repaints what changed since the last paint; the refresh timer calls it at the screen's rate.
    void refresh();
    // Where the syllable being swept lies in the window; empty when none is.
    QRect sweepRect() const { return m_sweep.rect; }
    // Milliseconds of a steady clock; tests set their own.
    void setClock(std::function<qint64()> nowMs) { m_now = std::move(nowMs); }

    // Paints the display of `frame` (nullptr: background only) filling `size` pixels, with
    // `swept` (0 to 1) of `syllable` highlighted; only what meets `dirty` when it is not null.
    // Returns the syllable's place; an empty rect for none.
    // Where the swept syllable lies, in window pixels: its strip and the sweep's start and end.
    struct SweepPlace {
        QRect rect;
        double from = 0, to = 0;
    };
    SweepPlace paintDisplay(QPainter& painter, QSize size, const core::LyricsFrame* frame,
                            const LyricsInks& inks, std::optional<SungSyllable> syllable = {},
                            double swept = 1.0, QRect dirty = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    double sweptNow() const;

    KaraokeSource m_source;
    LyricsRenderer m_renderer;
    QTimer m_refresh;
    QElapsedTimer m_steady;
    std::function<qint64()> m_now;
    qint64 m_paintedVersion = -1;
    qint64 m_versionSince = 0; // clock time at which the painted display first appeared
    double m_paintedSwept = 1.0;
    SweepPlace m_sweep;
    QImage m_unswept, m_swept; // the syllable's strip before and after the sweep
};

} // namespace sonavel::ui
