#pragma once
// frmMain: the fixed-size main window, its menu bar over a client area that holds the whole
// layout. It builds its controls, menus and timers from the layout tables, creates the
// subsystem controllers and routes the window's own events (keys first, close box) to them;
// behaviour lives in the controllers. In the full console (ShellContext::console) the same
// window is built from the console layout over a grown client area. Owned by Shell; UI
// thread only.

#include "ui/app/ShellContext.h"
#include "ui/app/WindowParts.h"

#include <QHash>
#include <QMainWindow>

#include <string_view>

class QAction;
class QMenu;
class QTimer;

namespace sonavel::ui {

class ShellController;
class MenuController;

class MainWindow : public QMainWindow, public WindowParts {
    Q_OBJECT
public:
    explicit MainWindow(ShellContext& context, QWidget* parent = nullptr);
    ~MainWindow() override;

    ShellContext& context() { return m_ctx; }

    // Controls by their layout name, e.g. control<SonaButton>("CmdSolf(3)"); nullptr if unknown.
    QWidget* control(std::string_view name) const override;
    using WindowParts::control;
    // Named timers ("Timer1"...), menu actions ("MnuExit"; a top-level menu's own action
    // for "MnuFile"), top-level menus. The playback monitor's duties (tmrMidiTest, TimTps,
    // tmrPlaybackPosition) are no QTimer: reach them by name through the three calls below,
    // which serve every timer of the layout.
    QTimer* timer(std::string_view name) const override;
    void setTimerRunning(std::string_view name, bool on) override;
    bool timerRunning(std::string_view name) const override;
    int timerInterval(std::string_view name) const; // -1 for an unknown name
    QAction* menuAction(std::string_view name) const override;
    QWidget* windowWidget() override { return this; }
    // True when the item is on the menu bar or one of its menus (hidden items never are).
    bool menuItemShown(std::string_view name) const;

    // The controllers; any subsystem controller is found by its type.
    ShellController& shell() const { return *m_shell; }
    MenuController& menus() const { return *m_menus; }
    template <class C> C* controller() const { return findChild<C*>(QString(), Qt::FindDirectChildrenOnly); }

    // The client area (under the menu bar) that holds every control.
    QWidget* clientArea() const { return m_client; }

signals:
    // A key pressed anywhere in the window, delivered before the focused control sees it.
    void keyDown(int key, Qt::KeyboardModifiers modifiers);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildTimers();
    void createControllers();

    ShellContext& m_ctx;
    QWidget* m_client = nullptr;
    QHash<QString, QWidget*> m_controls;
    QHash<QString, QTimer*> m_timers;
    QHash<QString, QAction*> m_actions;
    ShellController* m_shell = nullptr;
    MenuController* m_menus = nullptr;
};

} // namespace sonavel::ui
