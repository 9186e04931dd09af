#pragma once
// The oscilloscope of the playing song: every tmrSpectrum tick draws the latest 368 frames
// of PlaybackHandle into the waveform raster and shows the same image, unscaled from the
// top-left corner, in Picture1 and Picture5. The image stays when the timer stops; the
// shell's Clear erases it. Created by the main window; UI thread only.

#include "core/visual/WaveformRaster.h"
#include "ui/app/ShellContext.h"
#include "ui/visual/WaveformPanel.h"

#include <QImage>
#include <QObject>

#include <vector>

namespace sonavel::ui {

class WindowParts;

class WaveformController : public QObject {
    Q_OBJECT
public:
    WaveformController(WindowParts& window, ShellContext& context);

    // One redraw, as a tmrSpectrum tick does it.
    void tick();
    const core::WaveformRaster& raster() const { return m_raster; }

private:
    WindowParts& m_window;
    WaveformPanel m_panel;
    ShellContext& m_ctx;
    core::WaveformRaster m_raster;
    core::WaveformRaster::RgbTable m_colours{};
    std::vector<float> m_samples;
};

} // namespace sonavel::ui
