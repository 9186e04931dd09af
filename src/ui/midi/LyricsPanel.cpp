/*
 * Binds the picture and both timers to references, so resolving either yields a complete panel or
 * throws.
 */
#include "ui/midi/LyricsPanel.h"

#include "ui/widgets/PictureBox.h"

#include <QTimer>

namespace sonavel::ui {

namespace {
// The timer lookup returns a pointer, so absence is checked here before dereferencing.
QTimer& requireTimer(const WindowParts& parts, std::string_view name) {
    QTimer* t = parts.timer(name);
    if (!t)
        throw MissingPart(name);
    return *t;
}
} // namespace

LyricsPanel LyricsPanel::resolve(const WindowParts& parts) {
    return LyricsPanel{parts.require<PictureBox>("Picture3"), requireTimer(parts, "Timer1"),
                       requireTimer(parts, "tmrSYLTmp3")};
}

} // namespace sonavel::ui
