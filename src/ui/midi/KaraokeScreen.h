#pragma once
// The karaoke screen: a full-screen window showing the same four-row lyrics display as
// Picture3, read from the lyrics controller's tables and clocks through a KaraokeSource. The
// display is painted as vector text scaled to the window, never a stretched picture; it is
// repainted on the next frame after each change of the display (polled at the screen's
// refresh rate, no work while nothing changes). Esc or a click closes it. Owned by the console
// controller; UI thread only.

#include "core/lyrics/LyricsLayout.h"
#include "ui/midi/LyricsRenderer.h"

#include <QTimer>
#include <QWidget>

#include <functional>

namespace sonavel::ui {

struct KaraokeSource {
    // The display to show, or nullptr while Picture3 is erased.
    std::function<const core::LyricsFrame*()> frame;
    std::function<LyricsInks()> inks;
    // Changes whenever the display is drawn again or erased.
    std::function<qint64()> version;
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

    explicit KaraokeScreen(KaraokeSource source, QWidget* parent = nullptr);

    // Shows the screen full-screen and starts following the display.
    void open();
    // Repaints when the display changed since the last paint; the refresh timer calls it.
    void refresh();

    // Paints the display of `frame` (nullptr: background only) filling `size` pixels.
    void paintDisplay(QPainter& painter, QSize size, const core::LyricsFrame* frame, const LyricsInks& inks);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    KaraokeSource m_source;
    LyricsRenderer m_renderer;
    QTimer m_refresh;
    qint64 m_paintedVersion = -1;
};

} // namespace sonavel::ui
