#pragma once
// The multitrack archive in the window: PlayAudio's archive branch (unpacking through the
// session's archive player, the track volume sliders and audible boxes, the lyrics of
// "LIRICA.LRC" or of the lyric track's SYLT frame, the information labels), ClearKZB,
// KZBTag / KZBTagClear, KZBLEGGO_FILE and UpdatePosMTK. It fills the session's archive hooks.
// Created by the main window, which links it to the lyrics and effects controllers; UI thread
// only.

#include "core/tags/SyltFrame.h"
#include "ui/app/ShellContext.h"
#include "ui/archive/ArchivePanel.h"

#include <QObject>

#include <array>
#include <functional>
#include <string>

namespace sonavel::ui {

class WindowParts;

class ArchiveController : public QObject {
    Q_OBJECT
public:
    // The narrow calls of other subsystems the branch makes, set by the main window; an
    // empty one is skipped.
    struct Links {
        std::function<bool(const std::string& text)> Show_Lyrics;
        std::function<bool(const core::SyltEntries& entries)> showSylt;
        std::function<void()> compressorSwitch;            // the Chkphaser click handler
        std::function<void()> prepareMultitrackPitchPanel; // PreparePitchPanel(multitrack)
    };

    static constexpr int kSavedTrackVolumes = 16;
    static constexpr int kReopenAttempts = 5;
    static constexpr int kReopenWaitMs = 200;

    ArchiveController(WindowParts& window, ShellContext& context);

    Links& links() { return m_links; }
    // How the output is opened again at each load (the engine's own init by default); tests
    // stand in a device that is busy for a while.
    void setOutputOpener(std::function<bool()> open) { m_openOutput = std::move(open); }

    void playArchive(); // PlayAudio's multitrack branch
    void Decrypt();
    void ClearKZB();
    void KZBTag();
    void KZBTagClear();
    void KZBLEGGO_FILE();
    void UpdatePosMTK();
    void trackVolume(int track);  // Slider2 change
    void trackAudible(int track); // Check1 click (also when the program ticks it)

    int savedTrackVolume(int track) const { return m_savedTrackVolume[static_cast<std::size_t>(track)]; }

signals:
    // The output could not be reopened even after retrying: PerPausa reports it and ends.
    void outputReopenRequested();

private:
    std::string tmpkFolder() const;
    bool isArchive() const;
    bool reopenOutput();
    void emptyTmpk();
    void showLyricsFile();
    void showLyricTrackSylt();

    WindowParts& m_window;
    ShellContext& m_ctx;
    ArchivePanel m_panel;
    Links m_links;
    std::function<bool()> m_openOutput;
    std::array<int, kSavedTrackVolumes> m_savedTrackVolume{};
};

} // namespace sonavel::ui
