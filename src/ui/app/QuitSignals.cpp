/*
 * Carries a signal from the handler to the event loop through a pipe: onSignal writes a byte, the
 * notifier wakes, and readPipe emits received.
 */
#include "ui/app/QuitSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace sonavel::ui {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// File-scope because a signal handler gets no object pointer, which limits the process to one
// installed instance.
int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_received = 0;

// Async-signal-safe only: a write to the pipe, or the default action for a second signal.
void onSignal(int signalNumber) {
    if (g_received != 0) {
        std::signal(signalNumber, SIG_DFL);
        // The signal is blocked while its handler runs, so the default action strikes on return.
        std::raise(signalNumber);
        return;
    }
    g_received = signalNumber;
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {}

QuitSignals::~QuitSignals() {
    if (!m_installed)
        return;
    // Handlers go before the pipe closes, so a late signal can't write to a closed descriptor.
    for (int s : kSignals)
        std::signal(s, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
    g_received = 0;
}

bool QuitSignals::install() {
    if (m_installed)
        return true;
    // Non-blocking keeps the handler from hanging on a full pipe; close-on-exec keeps the pipe out
    // of started programs.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        sigaction(s, &action, nullptr);
    m_installed = true;
    return true;
}

void QuitSignals::readPipe() {
    unsigned char byte = 0;
    if (::read(g_pipe[0], &byte, 1) != 1)
        return;
    m_notifier->setEnabled(false); // only the first signal is handled here
    emit received(byte);
}

} // namespace sonavel::ui
