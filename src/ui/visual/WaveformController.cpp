/*
 * Turns the latest samples of the playing channel into one picture shown in two boxes. Each timer
 * tick refreshes the colours, reads samples into a reused buffer, draws them into the raster and
 * converts that to an image. Without channel information the raster is drawn from an empty buffer
 * with zero channels.
 */
#include "ui/visual/WaveformController.h"

#include "ui/app/WindowParts.h"
#include "ui/widgets/PictureBox.h"

#include <QTimer>

#include <algorithm>
#include <span>

namespace sonavel::ui {

namespace {
using core::WaveformRaster;
} // namespace

WaveformController::WaveformController(WindowParts& window, ShellContext& context)
    : QObject(window.windowWidget()), m_window(window), m_panel(WaveformPanel::resolve(window)),
      m_ctx(context) {
    // The layout may have no such timer; redraws then happen only through direct calls of tick().
    if (QTimer* t = m_window.timer("tmrSpectrum"))
        connect(t, &QTimer::timeout, this, &WaveformController::tick);
}

void WaveformController::tick() {
    // The palette is filled at start-up; read it here so a tick always uses the current one.
    m_colours = WaveformRaster::rgbTable(m_ctx.startup.SpectrumPalette);

    engine::ChannelInfo info;
    const unsigned channels = m_ctx.engine.channelGetInfo(m_ctx.song.PlaybackHandle, info) ? info.chans : 0;
    // One float per channel and column: stereo needs twice kWidth.
    const std::size_t wanted = static_cast<std::size_t>(channels) * WaveformRaster::kWidth;
    m_samples.assign(wanted, 0.0f);
    if (wanted > 0) {
        const std::int64_t got = m_ctx.engine.channelGetDataFloat(m_ctx.song.PlaybackHandle, m_samples.data(),
                                                                  static_cast<std::uint32_t>(wanted));
        // A failed read is drawn as silence, not as leftover data.
        if (got < 0)
            std::fill(m_samples.begin(), m_samples.end(), 0.0f);
    }
    m_raster.draw(m_samples, channels);

    QImage image(WaveformRaster::kWidth, WaveformRaster::kHeight, QImage::Format_RGB32);
    const std::span<std::uint32_t> pixels(reinterpret_cast<std::uint32_t*>(image.bits()),
                                          static_cast<std::size_t>(WaveformRaster::kWidth) *
                                              WaveformRaster::kHeight);
    // The raster writes pixels without gaps between rows, so a padded image row would skew the
    // picture; on a mismatch the boxes keep their previous image.
    if (image.bytesPerLine() != WaveformRaster::kWidth * 4 || !m_raster.toRgb32(m_colours, pixels))
        return;
    m_panel.Picture1.setImageUnscaled(image);
    m_panel.Picture5.setImageUnscaled(image);
}

} // namespace sonavel::ui
