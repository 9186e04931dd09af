#pragma once
// The recorder: arming with CmdRec, the count-in and capture when Play starts an armed song,
// and at Stop the voice track, the question "Crea Mp3 ", the mixdown of backing and voice,
// the MP3, the save dialog and its tag, or the cancellation. The voice is captured by the
// engine's recording procedure into RecorderState::RecordBuffer on the capture thread; this
// controller reads that buffer only after stopping the channel. Waits keep the window
// painting (Dialogs::waitPainting). UI thread only.

#include "engine/Engine.h"
#include "ui/app/ShellContext.h"
#include "ui/app/WindowParts.h"
#include "ui/recorder/RecorderPanel.h"

#include <QObject>

#include <filesystem>

namespace sonavel::ui {

class LevelWindow;

class RecorderController : public QObject {
    Q_OBJECT
public:
    RecorderController(WindowParts& window, ShellContext& context);
    ~RecorderController() override;

    void arm(); // CmdRec pressed
    void StartRecording();
    void FinishRecording();
    void CancelRecording();
    // The program ends: the capture stops before anything else releases the voice buffer.
    void abandon();

    LevelWindow* levelWindow() const { return m_level; }
    engine::EncoderHandle backingEncoder() const { return m_backingEncoder; }

signals:
    void errorReported(const QString& message); // the audio error box
    void timer3StopRequested();                 // the blinking of Picture2 ends
    void outputReopenRequested();               // reopen the audio output (PerPausa)

private:
    void showArmedLabels(bool on);
    void measureVoiceLead();
    void blinkStartPicture();
    bool writeVoiceTrack();
    void showProgressSteps();
    void mixAndSave();
    bool mixdown();
    bool encodeMp3();
    void save();
    void report(const std::string& message);
    std::filesystem::path tracksFolder() const;

    WindowParts& m_window;
    ShellContext& m_ctx;
    RecorderPanel m_panel;
    LevelWindow* m_level = nullptr;
    engine::EncoderHandle m_backingEncoder;
    bool m_busyCursor = false;
    std::uint32_t m_voiceLeadFrames = 0; // voice captured before the song was heard
};

} // namespace sonavel::ui
