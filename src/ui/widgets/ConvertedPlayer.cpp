/*
 * Plays one file at a time through an engine channel and mirrors the state of that channel in its
 * controls. User actions and public calls change the channel, then refresh() rereads position,
 * length and activity from the engine and sets buttons, slider and time from them. A timer repeats
 * this while a channel is playing or paused. A channel handle of 0 means nothing is open; a
 * non-zero handle belongs to the current engine, so close() must run before the engine or the file
 * changes.
 */
#include "ui/widgets/ConvertedPlayer.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sonavel::ui {

namespace {
// The slider counts thousandths of the song, so its range does not depend on the length of the
// file.
constexpr int kSliderSteps = 1000;
constexpr int kTickMs = 200;

// Rounds down to whole seconds: 65.9 gives "1:05". Zero and negative times give "0:00", and
// minutes run past 59 without an hours field.
QString clock(double seconds) {
    const int whole = seconds > 0 ? static_cast<int>(std::floor(seconds)) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

enum class Glyph { Play, Pause, Stop };

// Light transport symbols drawn for the dark face; a dim variant for the disabled state.
QPixmap glyphPixmap(Glyph glyph, const QColor& colour) {
    QPixmap pix(28, 28);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    switch (glyph) {
    case Glyph::Play: {
        const QPointF tri[3] = {{8, 5}, {24, 14}, {8, 23}};
        p.drawPolygon(tri, 3);
        break;
    }
    case Glyph::Pause:
        p.drawRoundedRect(QRectF(7, 6, 5, 16), 1, 1);
        p.drawRoundedRect(QRectF(16, 6, 5, 16), 1, 1);
        break;
    case Glyph::Stop:
        p.drawRoundedRect(QRectF(7, 7, 14, 14), 2, 2);
        break;
    }
    return pix;
}

// Both pixmaps are given to the icon, so Qt switches to the dim one by itself when refresh()
// disables the button.
QToolButton* transportButton(Glyph glyph, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    QIcon icon;
    icon.addPixmap(glyphPixmap(glyph, QColor(240, 240, 208)), QIcon::Normal);
    icon.addPixmap(glyphPixmap(glyph, QColor(100, 100, 76)), QIcon::Disabled);
    b->setIcon(icon);
    b->setIconSize(QSize(14, 14));
    b->setFixedSize(24, 20);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}
} // namespace

ConvertedPlayer::ConvertedPlayer(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 3, 6, 3);
    column->setSpacing(1);

    m_position = new QSlider(Qt::Horizontal, this);
    m_position->setObjectName(QStringLiteral("position"));
    m_position->setRange(0, kSliderSteps);
    m_position->setFixedHeight(16);
    m_position->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal{height:4px;background:#3a3a28;border-radius:2px;}"
        "QSlider::sub-page:horizontal{background:#b0b040;border-radius:2px;}"
        "QSlider::handle:horizontal{width:10px;margin:-4px 0;background:#f0f0d0;border-radius:5px;}"
        "QSlider::handle:horizontal:disabled{background:#707060;}"));
    column->addWidget(m_position);

    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    m_play = transportButton(Glyph::Play, tr("Play"), this);
    m_pause = transportButton(Glyph::Pause, tr("Pause"), this);
    m_stop = transportButton(Glyph::Stop, tr("Stop"), this);
    m_play->setObjectName(QStringLiteral("play"));
    m_pause->setObjectName(QStringLiteral("pause"));
    m_stop->setObjectName(QStringLiteral("stop"));
    row->addWidget(m_play);
    row->addWidget(m_pause);
    row->addWidget(m_stop);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("time"));
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont small = font();
    small.setPointSizeF(8.0);
    small.setBold(false);
    m_time->setFont(small);
    QPalette pal = m_time->palette();
    pal.setColor(QPalette::WindowText, QColor(235, 235, 200));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 130, 110));
    m_time->setPalette(pal);
    // The stretch factor gives the time all the width the buttons leave.
    row->addWidget(m_time, 1);
    column->addLayout(row);

    m_tick = new QTimer(this);
    m_tick->setInterval(kTickMs);
    connect(m_tick, &QTimer::timeout, this, &ConvertedPlayer::refresh);
    connect(m_play, &QToolButton::clicked, this, &ConvertedPlayer::play);
    connect(m_pause, &QToolButton::clicked, this, &ConvertedPlayer::pause);
    connect(m_stop, &QToolButton::clicked, this, &ConvertedPlayer::stop);
    // While the handle is held, refresh() leaves the slider alone; otherwise each tick would pull
    // it back to the playing position.
    connect(m_position, &QSlider::sliderPressed, this, [this] { m_dragging = true; });
    connect(m_position, &QSlider::sliderReleased, this, [this] {
        // Cleared before the seek, so that the refresh inside it can move the slider again.
        m_dragging = false;
        seekTo(m_position->value());
    });
    // Clicks on the groove move the slider without a drag.
    connect(m_position, &QSlider::actionTriggered, this, [this](int) {
        // Qt emits this signal before the slider's value is updated, so the seek waits for the
        // next event loop pass to read the new one. Moves during a drag are skipped, as the
        // release handles them.
        if (!m_dragging)
            QTimer::singleShot(0, this, [this] { seekTo(m_position->value()); });
    });
    // Puts the controls into the state for no open channel.
    refresh();
}

// Frees the channel through the engine, which must therefore still exist or have been detached
// with setEngine(nullptr).
ConvertedPlayer::~ConvertedPlayer() {
    close();
}

void ConvertedPlayer::setEngine(engine::Engine* engine) {
    // Setting the same engine again must not interrupt what is playing.
    if (engine == m_engine)
        return;
    // The open channel has to be freed by the engine that created it, before the pointer is
    // replaced.
    close();
    m_engine = engine;
    refresh();
}

// Leaves the controls and the stored path as they are; callers that stay alive refresh afterwards.
// Calling it with nothing open only stops the timer.
void ConvertedPlayer::close() {
    if (m_engine && m_channel)
        m_engine->channelFree(m_channel);
    m_channel = 0;
    if (m_tick)
        m_tick->stop();
}

bool ConvertedPlayer::setUrl(const QString& path) {
    close();
    // Stored before the file is opened, so url() also reports a path that failed.
    m_url = path;
    if (!m_engine) {
        refresh();
        return false;
    }
    m_channel = m_engine->streamCreateFile(QFile::encodeName(path).toStdString(), 0);
    if (m_channel == 0) {
        refresh();
        // Must come after refresh(), which writes "0:00 / 0:00" into the same label. The timer is
        // stopped by now, so the message stays until another action refreshes.
        m_time->setText(tr("Cannot play this file"));
        return false;
    }
    m_engine->channelPlay(m_channel, true);
    m_tick->start();
    refresh();
    return true;
}

void ConvertedPlayer::play() {
    // The check for the enabled state also covers calls from code, which do not go through the
    // disabled button.
    if (m_engine && m_channel && isEnabled()) {
        m_engine->channelPlay(m_channel, false);
        m_tick->start();
    }
    refresh();
}

// The timer keeps running during a pause, because refresh() stops it only for a stopped channel.
void ConvertedPlayer::pause() {
    if (m_engine && m_channel)
        m_engine->channelPause(m_channel);
    refresh();
}

void ConvertedPlayer::stop() {
    if (m_engine && m_channel) {
        m_engine->channelStop(m_channel);
        // Rewinds, so the next play() starts from the beginning and the Stop button turns off at
        // position 0.
        m_engine->channelSetPosition(m_channel, 0);
    }
    refresh();
}

bool ConvertedPlayer::isPlaying() const {
    return m_engine && m_channel && m_engine->channelIsActive(m_channel) == engine::ActiveState::Playing;
}

QString ConvertedPlayer::timeText() const {
    return m_time->text();
}

// Yields 0 without a channel or for a negative byte count, so an engine error code is not shown as
// a time.
double ConvertedPlayer::seconds(std::int64_t bytes) const {
    if (!m_engine || !m_channel || bytes < 0)
        return 0.0;
    return m_engine->channelBytes2Seconds(m_channel, bytes);
}

void ConvertedPlayer::seekTo(int permille) {
    if (!m_engine || !m_channel)
        return;
    const std::int64_t length = m_engine->channelGetLength(m_channel);
    if (length <= 0)
        return;
    engine::ChannelInfo info;
    // Multiplied before dividing, since permille / kSliderSteps alone would be 0 for every value
    // below 1000.
    std::int64_t target = length * permille / kSliderSteps;
    if (m_engine->channelGetInfo(m_channel, info) && info.chans > 0) {
        // Rounds down to a whole frame of two-byte samples, so the channels cannot be swapped or
        // split. With stereo, length 705604 and permille 333, the target 234966 becomes 234964.
        const std::int64_t frameBytes = 2 * static_cast<std::int64_t>(info.chans);
        target -= target % frameBytes;
    }
    m_engine->channelSetPosition(m_channel, target);
    refresh();
}

// Rebuilds the whole control state from the engine instead of tracking it, so a song that ends by
// itself is noticed at the next tick.
void ConvertedPlayer::refresh() {
    std::int64_t position = 0;
    std::int64_t length = 0;
    if (m_engine && m_channel) {
        length = m_engine->channelGetLength(m_channel);
        if (length < 0) {
            // The engine was closed under us (the program is ending): forget the channel.
            m_channel = 0;
            length = 0;
            m_tick->stop();
        } else {
            // A negative position from the engine counts as the start.
            position = std::max<std::int64_t>(0, m_engine->channelGetPosition(m_channel));
        }
    }
    const bool open = m_channel != 0;
    const bool playing = isPlaying();
    m_play->setEnabled(open && !playing);
    m_pause->setEnabled(playing);
    // Stop stays available for a paused song away from its start, so that it can be rewound.
    m_stop->setEnabled(open && (playing || position > 0));
    m_position->setEnabled(open);
    if (!m_dragging) {
        // Following playback is not a user change, so the slider's signals are held back while its
        // value is set.
        const QSignalBlocker quiet(m_position);
        // Position 3 of length 12 gives 250. The product is 64-bit and the length is checked
        // first, as an empty file would divide by zero.
        m_position->setValue(length > 0 ? static_cast<int>(position * kSliderSteps / length) : 0);
    }
    m_time->setText(open ? clock(seconds(position)) + QStringLiteral(" / ") + clock(seconds(length))
                         : QStringLiteral("0:00 / 0:00"));
    // Stops polling once the song has ended or been stopped; setUrl() and play() start the timer
    // again.
    if (open && !playing && m_engine->channelIsActive(m_channel) == engine::ActiveState::Stopped)
        m_tick->stop();
}

void ConvertedPlayer::changeEvent(QEvent* event) {
    // Qt also sends this event when a parent is disabled, so that stops playback as well.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        stop();
    QWidget::changeEvent(event);
}

void ConvertedPlayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 0, height());
    face.setColorAt(0.0, isEnabled() ? QColor(58, 58, 40) : QColor(70, 70, 64));
    face.setColorAt(1.0, isEnabled() ? QColor(24, 24, 16) : QColor(44, 44, 40));
    p.setPen(QPen(QColor(128, 128, 0), 1));
    p.setBrush(face);
    // The half-pixel inset puts the one-pixel outline on pixel centres and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

} // namespace sonavel::ui
