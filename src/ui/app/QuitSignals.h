#pragma once
// Turns SIGTERM and SIGINT into a Qt signal on the UI thread, so a logout, a service manager
// or Ctrl+C ends the program the orderly way. The handler only writes the signal's number
// to a pipe that a QSocketNotifier watches; a second signal ends the process at once with
// the default action. One per process, made by main() and used on the UI thread.

#include <QObject>

class QSocketNotifier;

namespace sonavel::ui {

class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override; // puts the default actions back

    // Installs the handlers; false (with nothing installed) when the pipe cannot be made.
    bool install();

signals:
    // The first SIGTERM or SIGINT, delivered through the event loop.
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_installed = false;
};

} // namespace sonavel::ui
