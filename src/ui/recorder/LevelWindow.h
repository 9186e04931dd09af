#pragma once
// The microphone level window frmLiveSpec ("Level"): a second capture channel whose samples
// are discarded, read every 25 ms (tmrLiveSpec) into the bar picVUMeter(1), and the input
// volume slider sldEQR(0). Opened when the recorder is armed; closing it stops the timer
// and the channel. UI thread only.

#include "engine/Engine.h"

#include <QWidget>

#include <functional>

class QSlider;
class QTimer;

namespace sonavel::ui {

class Dialogs;

// The bar of picVUMeter(1): black, filled from the bottom to the level's height.
class LevelMeter : public QWidget {
public:
    using QWidget::QWidget;
    void setBarHeight(int height);
    int barHeight() const { return m_bar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_bar = 0;
};

class LevelWindow : public QWidget {
    Q_OBJECT
public:
    LevelWindow(engine::Engine& engine, Dialogs& dialogs, int inputIndex, std::function<void()> endProgram,
                QWidget* parent);
    ~LevelWindow() override;

    // Starts the level channel and the timer, or says that there is no microphone.
    void open();
    bool metering() const { return m_channel != 0; }
    LevelMeter& meter() { return *m_meter; }
    QSlider& volumeSlider() { return *m_slider; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void tick();
    void stop();

    engine::Engine& m_engine;
    Dialogs& m_dialogs;
    int m_inputIndex;
    std::function<void()> m_endProgram;
    LevelMeter* m_meter;
    QSlider* m_slider;
    QTimer* m_timer;
    engine::Handle m_channel = 0;
};

} // namespace sonavel::ui
