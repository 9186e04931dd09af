#pragma once
// The archive mixdown (BtnMix): mixes the tracks unpacked from the stopped archive into
// "LiveTrack.wav" at their slider volumes, in blocks that let the window breathe, then offers
// the file in the save dialog, and finally empties TMPK and reopens the output (the archive
// must be loaded again to be played). Created by the main window; UI thread only.

#include "ui/app/ShellContext.h"
#include "ui/archive/MixdownPanel.h"

#include <QObject>

#include <cstdint>

namespace sonavel::ui {

class WindowParts;

class MixdownController : public QObject {
    Q_OBJECT
public:
    MixdownController(WindowParts& window, ShellContext& context);

    void mixDown(); // a press of BtnMix
    bool running() const { return m_running; }

signals:
    // PerPausa: reopen the output on the default device; the program ends when that fails.
    void outputReopenRequested();

private:
    WindowParts& m_window;
    ShellContext& m_ctx;
    MixdownPanel m_panel;
    bool m_running = false;   // MixdownRunning
    std::int64_t m_bytes = 0; // MixdownBytes
};

} // namespace sonavel::ui
