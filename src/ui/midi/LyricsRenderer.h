#pragma once
// Draws the four-row karaoke display (a LyricsFrame) into an image the size of the lyrics
// picture: the background, then each row in its ink with its own font, narrowed until the
// row fits the panel, and the sung part drawn over the current row in the highlight colour.
// Rows are clipped to the picture. Keeps the starting font measured once; owned by whoever
// draws the lyrics (the lyrics controller, tests); UI thread only (fonts).

#include "core/lyrics/LyricsLayout.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>

#include <string>

class QPainter;

namespace sonavel::ui {

struct LyricsInks {
    QColor highlight{255, 0, 0};   // LyricsHighlightColour: sung text
    QColor current{0, 0, 0};       // LyricsCurrentColour: the pair being sung, not yet sung
    QColor text{255, 255, 255};    // LyricsTextColour: the next pair
    QColor background{64, 64, 64}; // the picture's background
};

class LyricsRenderer {
public:
    // The display of `frame` on a picture of `size` pixels (LyricsPanelWidth is its width).
    QImage TypeItX5Pic(const core::LyricsFrame& frame, QSize size, const LyricsInks& inks);
    // The rows of `frame` painted over whatever `painter` holds, on a display of `size` in the
    // painter's own units: a scaled painter draws the same display as vector text at any size.
    void paint(QPainter& painter, const core::LyricsFrame& frame, QSize size, const LyricsInks& inks);

    // The font `request` asks for with its average character width set to `width` pixels: a
    // sans-serif face of the requested cell height and weight ("Tahoma" where installed).
    QFont fontFor(const core::LyricsFont& request, int width);
    // The font a row of `rowText` is drawn with on a panel `panelWidth` pixels wide.
    QFont rowFont(const std::string& rowText, int panelWidth);
    // Width in pixels of `text` drawn with fontFor(request, width).
    int textWidth(const QString& text, const core::LyricsFont& request, int width);

private:
    core::LyricsFont m_request;
    QFont m_base;
    int m_averageWidth = 0; // of m_base; 0 until a font was asked for
};

} // namespace sonavel::ui
