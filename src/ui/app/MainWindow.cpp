/*
 * Builds the main window from the layout tables in core and joins the controllers that give it its
 * behaviour. The constructor makes the menus, controls and timers first and keeps each in a map
 * under its name, then creates the controllers, which are handed the window and can look those
 * parts up. Controllers mostly meet through the signals connected in createControllers(), and key
 * presses anywhere in the window go out as keyDown. Timers that PlaybackMonitor watches have no
 * QTimer here: the timer functions pass those names to the monitor in the context.
 */
#include "ui/app/MainWindow.h"

#include "core/app/ConsoleLayout.h"
#include "core/app/MainWindowLayout.h"
#include "ui/app/ConsoleController.h"
#include "ui/app/MenuController.h"
#include "ui/app/QtText.h"
#include "ui/app/ShellController.h"
#include "ui/archive/ArchiveController.h"
#include "ui/archive/MixdownController.h"
#include "ui/audio/BeatController.h"
#include "ui/audio/LoadController.h"
#include "ui/audio/PlayerController.h"
#include "ui/audio/PositionController.h"
#include "ui/effects/EffectsController.h"
#include "ui/effects/SongSettingsController.h"
#include "ui/healing/HealingController.h"
#include "ui/healing/InfoController.h"
#include "ui/midi/LyricsController.h"
#include "ui/midi/LyricsPrintController.h"
#include "ui/midi/MidiPlayController.h"
#include "ui/recorder/RecorderController.h"
#include "ui/tuning/ConvertController.h"
#include "ui/tuning/OutputController.h"
#include "ui/tuning/TargetController.h"
#include "ui/tuning/TuningCheckController.h"
#include "ui/visual/WaveformController.h"
#include "ui/widgets/Background.h"
#include "ui/widgets/ControlFactory.h"
#include "ui/widgets/Look.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QTimer>

namespace sonavel::ui {

MainWindow::MainWindow(ShellContext& context, QWidget* parent) : QMainWindow(parent), m_ctx(context) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(qs(core::mainWindowTitle()));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(lookFont(core::FontFace::Serif, 12.0, true));
    m_client = new Background(this);
    m_client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(m_client);
    buildMenus();
    buildControls();
    buildTimers();
    // The client area holds the whole layout; the window is exactly the menu bar over it and
    // cannot be resized.
    if (m_ctx.console)
        m_client->setFixedSize(core::kConsoleClientWidthPx, core::kConsoleClientHeightPx);
    else
        m_client->setFixedSize(core::kClientWidthPx, core::kClientHeightPx);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Set on the application, not on the window, so that keys pressed in child widgets are seen
    // too.
    qApp->installEventFilter(this);
    createControllers();
}

MainWindow::~MainWindow() {
    // Done before the base destructors delete the child widgets, so that none of their events is
    // filtered through a half-destroyed window.
    qApp->removeEventFilter(this);
}

void MainWindow::createControllers() {
    m_shell = new ShellController(*this, m_ctx);
    m_menus = new MenuController(*this, m_ctx);
    new TargetController(*this, m_ctx);
    new TuningCheckController(*this, m_ctx);
    auto* healing = new HealingController(*this, m_ctx);
    new InfoController(*this, m_ctx);
    new PositionController(*this, m_ctx);
    auto* player = new PlayerController(*this, m_ctx);
    auto* load = new LoadController(*this, m_ctx);
    new WaveformController(*this, m_ctx);
    auto* output = new OutputController(*this, m_ctx);
    auto* convert = new ConvertController(*this, m_ctx);
    // Lyrics, effects and settings must exist before the MIDI controller, which takes references
    // to all three. The lyrics controller must also come before the print and console controllers
    // that use it.
    auto* lyrics = new LyricsController(*this, m_ctx);
    auto* effects = new EffectsController(*this, m_ctx);
    auto* settings = new SongSettingsController(*this, m_ctx);
    auto* midi = new MidiPlayController(*this, m_ctx, *lyrics, *effects, *settings);
    new LyricsPrintController(*this, m_ctx, lyrics->tables());
    new BeatController(*this, m_ctx);
    auto* archive = new ArchiveController(*this, m_ctx);
    auto* mixdown = new MixdownController(*this, m_ctx);
    auto* recorder = new RecorderController(*this, m_ctx);
    // Each further subsystem controller is one line here: new XController(*this, m_ctx);
    if (m_ctx.console)
        new ConsoleController(*this, m_ctx, *lyrics);

    // The controllers meet through signals, wired here and nowhere else.
    connect(load, &LoadController::audioSongChosen, player, &PlayerController::PlayAudio);
    // Qt calls directly connected slots in the order of their connection, so the displays are
    // cleared before stopTimer3 runs. The MIDI controller's signal below is wired in the same
    // order.
    connect(player, &PlayerController::displaysClearRequested, m_shell, &ShellController::Clear);
    connect(player, &PlayerController::displaysClearRequested, healing, &HealingController::stopTimer3);
    // The modifiers are dropped here, as the player takes only the key. Naming player as the
    // context object ends the connection when the player is destroyed.
    connect(this, &MainWindow::keyDown, player,
            [player](int key, Qt::KeyboardModifiers) { player->keyDown(key); });
    connect(player, &PlayerController::menusReleased, m_menus, &MenuController::enamenu);
    connect(load, &LoadController::displaysClearRequested, m_shell, &ShellController::Clear);
    connect(load, &LoadController::tempFilesRemovalRequested, m_shell, &ShellController::KillTemp);
    connect(load, &LoadController::variablesResetRequested, m_shell, &ShellController::ZeroVariables);
    connect(load, &LoadController::outputReopenRequested, m_shell, &ShellController::PerPausa);
    connect(load, &LoadController::errorReported, m_shell, &ShellController::Error_);
    connect(midi, &MidiPlayController::displaysClearRequested, m_shell, &ShellController::Clear);
    connect(midi, &MidiPlayController::displaysClearRequested, healing, &HealingController::stopTimer3);
    connect(midi, &MidiPlayController::errorReported, m_shell, &ShellController::Error_);
    // One signal with a flag becomes one of two calls: true switches the melody on, false off.
    connect(settings, &SongSettingsController::melodyRestored, effects,
            [effects](bool on) { on ? effects->melodyOn() : effects->melodyOff(); });
    connect(m_menus, &MenuController::exitRequested, m_shell, &ShellController::exitFromMenu);
    connect(convert, &ConvertController::convertedFileReady, output, &OutputController::runOutput);
    // The shell's ending signal has two receivers: convert is abandoned first, then the recorder,
    // which is connected at the end of this function.
    connect(m_shell, &ShellController::ending, convert, &ConvertController::abandon);
    // These are callbacks, not signals, so the archive gets back what the two lyrics calls return.
    // They capture plain pointers, so the lyrics and effects controllers must still exist whenever
    // one is called.
    archive->links() = {
        .Show_Lyrics = [lyrics](const std::string& text) { return lyrics->Show_Lyrics(text); },
        .showSylt = [lyrics](const core::SyltEntries& entries) { return lyrics->showSylt(entries); },
        .compressorSwitch = [effects] { effects->compressorSwitch(); },
        .prepareMultitrackPitchPanel = [effects] { effects->PreparePitchPanel(PitchPanelKind::Multitrack); },
    };
    connect(archive, &ArchiveController::outputReopenRequested, m_shell, &ShellController::PerPausa);
    connect(mixdown, &MixdownController::outputReopenRequested, m_shell, &ShellController::PerPausa);
    connect(recorder, &RecorderController::errorReported, m_shell, &ShellController::Error_);
    connect(recorder, &RecorderController::timer3StopRequested, healing, &HealingController::stopTimer3);
    connect(recorder, &RecorderController::outputReopenRequested, m_shell, &ShellController::PerPausa);
    connect(m_shell, &ShellController::ending, recorder, &RecorderController::abandon);
}

void MainWindow::buildControls() {
    if (m_ctx.console) {
        for (const auto& control : core::consoleWindowControls()) {
            // Controls that isBeyondConsole() picks out are created and entered in the map as
            // well, so looking them up by name still works; only the last argument differs for
            // them.
            QWidget* w = createControl(control, m_client, !core::isBeyondConsole(control));
            m_controls.insert(w->objectName(), w);
        }
        return;
    }
    for (const auto& control : core::mainWindowControls()) {
        QWidget* w = createControl(control, m_client);
        // The key is the object name the widget carries after createControl(). Names must be
        // unique: a second control of the same name would replace the first in the map.
        m_controls.insert(w->objectName(), w);
    }
}

// The order of the table matters. The parent of a visible item must be a visible top-level entry
// listed earlier, because the local map holds only the menus built so far. Menus are one level
// deep: an item with a parent becomes an action or a separator, not a submenu.
void MainWindow::buildMenus() {
    QHash<QString, QMenu*> menus;
    for (const auto& m : core::mainWindowMenus()) {
        const QString name = qs(m.name);
        QAction* action = nullptr;
        if (!m.visible) {
            // Hidden items are never put on a menu: they keep their enabled state for the
            // code that switches them, which Qt would not do for an invisible menu action.
            action = new QAction(qs(m.caption), this);
        } else if (m.parent.empty()) {
            // A top-level entry with items is a menu; one without is a command on the bar.
            bool hasItems = false;
            // Searches the whole table, since the items come after their parent. Hidden items
            // count too, so an entry with only hidden items still becomes a menu, though an empty
            // one.
            for (const auto& other : core::mainWindowMenus())
                hasItems = hasItems || other.parent == m.name;
            if (hasItems) {
                QMenu* menu = menuBar()->addMenu(qs(m.caption));
                menu->setObjectName(name);
                menus.insert(name, menu);
                // A menu is represented by its own action, so enabling or disabling that name acts
                // on the whole menu.
                action = menu->menuAction();
            } else {
                action = menuBar()->addAction(qs(m.caption));
            }
        } else if (m.separator) {
            action = menus.value(qs(m.parent))->addSeparator();
        } else {
            action = menus.value(qs(m.parent))->addAction(qs(m.caption));
        }
        action->setObjectName(name);
        action->setEnabled(m.enabled);
        m_actions.insert(name, action);
    }
}

// Visibility alone is not enough: a hidden item's action belongs to no menu, yet its isVisible()
// stays true. The list of associated objects tells the two apart, and an unknown name gives false.
bool MainWindow::menuItemShown(std::string_view name) const {
    const QAction* a = menuAction(name);
    return a && a->isVisible() && !a->associatedObjects().isEmpty();
}

void MainWindow::buildTimers() {
    for (const auto& t : core::mainWindowTimers()) {
        if (app::PlaybackMonitor::watches(t.name))
            continue; // one polling timer serves these
        // Created stopped; setTimerRunning() starts it. For the names skipped above, timer()
        // returns null.
        auto* timer = new QTimer(this);
        timer->setObjectName(qs(t.name));
        timer->setInterval(t.intervalMs);
        m_timers.insert(timer->objectName(), timer);
    }
}

// Null when no control has this name; timer() and menuAction() answer an unknown name the same
// way.
QWidget* MainWindow::control(std::string_view name) const {
    return m_controls.value(qs(name), nullptr);
}
QTimer* MainWindow::timer(std::string_view name) const {
    return m_timers.value(qs(name), nullptr);
}
// Switching on a QTimer that already runs starts its interval afresh. A name known neither to the
// monitor nor to the map is ignored.
void MainWindow::setTimerRunning(std::string_view name, bool on) {
    if (app::PlaybackMonitor::watches(name))
        m_ctx.monitor.setRunning(name, on);
    else if (QTimer* t = timer(name))
        on ? t->start() : t->stop();
}
bool MainWindow::timerRunning(std::string_view name) const {
    if (app::PlaybackMonitor::watches(name))
        return m_ctx.monitor.isRunning(name);
    const QTimer* t = timer(name);
    return t && t->isActive();
}
// The interval in milliseconds, or -1 when there is no such timer.
int MainWindow::timerInterval(std::string_view name) const {
    if (app::PlaybackMonitor::watches(name))
        return m_ctx.monitor.interval(name);
    const QTimer* t = timer(name);
    return t ? t->interval() : -1;
}
QAction* MainWindow::menuAction(std::string_view name) const {
    return m_actions.value(qs(name), nullptr);
}

// The base class is not called. A close event arrives accepted, so the window closes unless the
// shell controller ignores the event.
void MainWindow::closeEvent(QCloseEvent* event) {
    m_shell->onCloseRequested(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Qt hands a key press to the native window object before any widget; isWidgetType() leaves
    // that pass out.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // A press its widget ignores is offered to each parent in turn, and this filter sees every
        // pass. Only the pass at the focus widget counts, or at the window when nothing has the
        // focus: a press going from a button through clientArea to the window gives one keyDown,
        // not three.
        const bool first = focus ? (w == focus) : (w == this);
        // Keys pressed in other windows, such as a dialog, are left out.
        if (first && w->window() == this) {
            const auto* key = static_cast<QKeyEvent*>(event);
            emit keyDown(key->key(), key->modifiers());
        }
    }
    // The press is not consumed, so the focused widget still handles it after keyDown has gone
    // out.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace sonavel::ui
