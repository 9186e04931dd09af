/*
 * Shows the input level while a recording is armed. open() checks the library version, starts a
 * capture channel and then the timer; each tick turns the channel's level into a bar height, which
 * the meter paints. The slider sets the input's volume through the engine, and closing or
 * destroying the window ends the capture.
 */
#include "ui/recorder/LevelWindow.h"

#include "core/recorder/LevelMeter.h"
#include "ui/app/Dialogs.h"
#include "ui/widgets/Look.h"

#include <QCloseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QTimer>

namespace sonavel::ui {

void LevelMeter::setBarHeight(int height) {
    // The timer sets the height forty times a second, so an unchanged bar is not repainted.
    if (height == m_bar)
        return;
    m_bar = height;
    update();
}

void LevelMeter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    // Widget coordinates grow downwards, so in a meter 100 pixels high a bar of 30 starts at y 70.
    if (m_bar > 0)
        p.fillRect(QRect(0, height() - m_bar, width(), m_bar), QColor(0, 200, 0));
}

LevelWindow::LevelWindow(engine::Engine& engine, Dialogs& dialogs, int inputIndex,
                         std::function<void()> endProgram, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_engine(engine), m_dialogs(dialogs), m_inputIndex(inputIndex), m_endProgram(std::move(endProgram)),
      m_meter(new LevelMeter(this)), m_slider(new QSlider(Qt::Vertical, this)), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("frmLiveSpec"));
    setWindowTitle(QStringLiteral("Level"));
    setFixedSize(twipsToPx(1740), twipsToPx(1995));
    m_meter->setObjectName(QStringLiteral("picVUMeter(1)"));
    m_meter->setGeometry(twipsToPx(120), twipsToPx(60), twipsToPx(285), twipsToPx(1755));
    auto* caption = new QLineEdit(QStringLiteral("Level"), this);
    caption->setObjectName(QStringLiteral("Text1"));
    caption->setReadOnly(true);
    caption->setGeometry(twipsToPx(480), twipsToPx(60), twipsToPx(1140), twipsToPx(315));
    m_slider->setObjectName(QStringLiteral("sldEQR(0)"));
    m_slider->setRange(0, 100);
    m_slider->setGeometry(twipsToPx(840), twipsToPx(420), twipsToPx(420), twipsToPx(1395));
    m_timer->setObjectName(QStringLiteral("tmrLiveSpec"));
    m_timer->setInterval(25);
    connect(m_timer, &QTimer::timeout, this, &LevelWindow::tick);
    // Connected after setRange(), so building the window does not change the input's volume.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { m_engine.recordSetInput(m_inputIndex, core::inputVolumeOfSlider(value)); });
}

LevelWindow::~LevelWindow() {
    stop();
}

void LevelWindow::open() {
    // The high word holds the major and minor version, here 2.4; the low word is ignored, so
    // revisions of 2.4 pass.
    if ((engine::Engine::version() >> 16) != 0x0204) {
        m_dialogs.message(QStringLiteral("An incorrect version of BASS.DLL was loaded"), QString(),
                          MessageIcon::Error, MessageButtons::Ok);
        if (m_endProgram)
            m_endProgram();
        return;
    }
    // A channel still running from an earlier open() is kept. The callback returns true to keep
    // the capture going.
    if (m_channel == 0)
        m_channel = m_engine.recordStart(44100, 2, 0, [](const void*, std::uint32_t) { return true; });
    if (m_channel != 0) {
        m_timer->start();
    } else {
        m_dialogs.message(QStringLiteral("Collegare il Microfono e riavviare l' applicazione"),
                          QStringLiteral("Orvanta"), MessageIcon::Question, MessageButtons::Ok);
    }
}

void LevelWindow::tick() {
    const std::int32_t level = m_engine.recordGetLevel(m_channel);
    // -1 means the level could not be read. The bar drops to empty and polling ends, but the
    // channel stays held until stop().
    if (level == -1) {
        m_meter->setBarHeight(0);
        m_timer->stop();
        return;
    }
    m_meter->setBarHeight(core::levelBarHeight(level, m_meter->height()));
}

void LevelWindow::stop() {
    m_timer->stop();
    if (m_channel != 0)
        m_engine.recordStop(m_channel);
    // Clearing the handle lets the destructor call this again after a close, and lets a later
    // open() start a new channel.
    m_channel = 0;
}

void LevelWindow::closeEvent(QCloseEvent* event) {
    stop();
    event->accept();
}

} // namespace sonavel::ui
