#pragma once
// The named parts of the main window as its controllers see them: controls, menu items and
// timers by their layout name, and the window itself as the parent of what they create.
// MainWindow implements it; controllers depend on this and never on the window class.
// UI thread only.

#include <QWidget>

#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

class QAction;
class QTimer;

namespace sonavel::ui {

// A control, menu item or timer that a panel needs is missing from the layout, or is of
// another type: a programming error, reported at start-up with the name.
class MissingPart : public std::logic_error {
public:
    explicit MissingPart(std::string_view name)
        : std::logic_error("the main window has no part named \"" + std::string(name) +
                           "\" of the expected type") {}
};

class WindowParts {
public:
    virtual ~WindowParts() = default;

    // Controls by their layout name, e.g. control<SonaButton>("CmdSolf(3)"); nullptr if unknown.
    virtual QWidget* control(std::string_view name) const = 0;
    template <class T> T* control(std::string_view name) const { return qobject_cast<T*>(control(name)); }
    virtual QAction* menuAction(std::string_view name) const = 0;
    virtual QTimer* timer(std::string_view name) const = 0;
    virtual void setTimerRunning(std::string_view name, bool on) = 0;
    virtual bool timerRunning(std::string_view name) const = 0;
    // The window: the parent of every controller and the owner of dialogs opened from it.
    virtual QWidget* windowWidget() = 0;

    // The control `name` as a T; throws MissingPart when there is none.
    template <class T = QWidget> T& require(std::string_view name) const {
        T* c = control<T>(name);
        if (!c)
            throw MissingPart(name);
        return *c;
    }
    // Every control of an indexed family, `base`(0) ... `base`(N-1), as T; throws MissingPart
    // naming the first one missing.
    template <class T, std::size_t N> std::array<T*, N> requireAll(std::string_view base) const {
        std::array<T*, N> out{};
        for (std::size_t i = 0; i < N; ++i)
            out[i] = &require<T>(std::string(base) + "(" + std::to_string(i) + ")");
        return out;
    }
    QAction& requireMenu(std::string_view name) const {
        QAction* a = menuAction(name);
        if (!a)
            throw MissingPart(name);
        return *a;
    }
};

} // namespace sonavel::ui
