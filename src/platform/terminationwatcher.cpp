/*
 * Routes SIGTERM, SIGINT and SIGHUP through a self-pipe. The handler writes one byte, and a socket
 * notifier on the read end emits terminationRequested in the event loop. The global pipe lets only
 * one watcher take the signals; the destructor gives them back their default action.
 */
#include "platform/terminationwatcher.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The handler may only do async-signal-safe work: it writes one byte into a pipe that the event
// loop watches.
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    // write can change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationWatcher::TerminationWatcher(QObject *parent)
    : QObject(parent)
{
    // A pipe already open means another watcher exists, so this one stays inactive. With a
    // nonblocking pipe a full pipe makes the handler's write fail instead of hanging, and the
    // reading loop ends when the pipe is empty.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Slow system calls cut short by one of these signals are restarted instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Draining every byte turns several quick signals into a single emission.
        while (::read(g_pipe[0], buffer, sizeof buffer) > 0) {
        }
        emit terminationRequested();
    });
}

TerminationWatcher::~TerminationWatcher()
{
    if (!m_notifier)
        return;
    // The default actions are restored before the pipe is closed, so no handler writes into a
    // closed descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

} // namespace platform
