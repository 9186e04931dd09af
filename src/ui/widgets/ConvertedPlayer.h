#pragma once
// The small embedded player of converted songs (the WindowsMediaPlayer1 place): play, pause,
// stop, a position slider and the time. It plays its own engine channel, independent of the
// song player. Built by the control factory and owned by the window; the output controller
// gives it the engine. UI thread only. Disabling it (a song load does) stops what it plays.

#include "engine/Engine.h"

#include <QWidget>

class QLabel;
class QSlider;
class QTimer;
class QToolButton;

namespace sonavel::ui {

class ConvertedPlayer : public QWidget {
    Q_OBJECT
public:
    explicit ConvertedPlayer(QWidget* parent = nullptr);
    ~ConvertedPlayer() override;

    // The engine whose default output it plays through; nullptr detaches (and closes).
    void setEngine(engine::Engine* engine);

    // Opens `path` and starts playing it; false (with the reason shown in place of the time)
    // when there is no engine or the file cannot be opened. Replaces what was playing.
    bool setUrl(const QString& path);
    QString url() const { return m_url; }

    void play();
    void pause();
    void stop();
    bool isPlaying() const;
    engine::Handle channel() const { return m_channel; }
    QString timeText() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void close();
    void refresh();
    void seekTo(int permille);
    double seconds(std::int64_t bytes) const;

    engine::Engine* m_engine = nullptr;
    engine::Handle m_channel = 0;
    QString m_url;
    QToolButton* m_play = nullptr;
    QToolButton* m_pause = nullptr;
    QToolButton* m_stop = nullptr;
    QSlider* m_position = nullptr;
    QLabel* m_time = nullptr;
    QTimer* m_tick = nullptr;
    bool m_dragging = false;
};

} // namespace sonavel::ui
