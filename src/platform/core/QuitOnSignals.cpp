#include "platform/core/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"

namespace platform {
namespace {

// What the handler may read: the socket it writes to, and whether a signal already came.
volatile std::sig_atomic_t g_writeFd = -1;
volatile std::sig_atomic_t g_signalPending = 0;

void onSignal(int signalNumber) {
    if (g_signalPending) {
        // The first signal's quit has not ended the process: end it as if we did not listen.
        // The signal is blocked while its handler runs, so it arrives once this returns.
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    g_signalPending = 1;
    const int savedErrno = errno;
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_writeFd, &byte, 1);
    errno = savedErrno;
}

// Installs the handler for signalNumber, keeping what was there in previous. A signal that whoever
// started us ignores (a background job of a shell ignores Ctrl+C) stays ignored.
void takeSignal(int signalNumber, struct sigaction* previous) {
    ::sigaction(signalNumber, nullptr, previous);
    if (previous->sa_handler == SIG_IGN) {
        return;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

// The handlers that were there before ours, while ours are in place.
bool g_taken = false;
struct sigaction g_previousInterrupt = {};
struct sigaction g_previousTerminate = {};

void takeSignals() {
    if (g_taken) {
        return;
    }
    g_taken = true;
    g_signalPending = 0;
    takeSignal(SIGINT, &g_previousInterrupt);
    takeSignal(SIGTERM, &g_previousTerminate);
}

}  // namespace

void QuitOnSignals::catchEarly() {
    // Until an instance gives the handler its socket, a signal is only marked pending.
    takeSignals();
    // The starting program holds the signals blocked across its exec, so one sent before this
    // process could catch it waits: it arrives now, at the handler.
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    ::pthread_sigmask(SIG_UNBLOCK, &held, nullptr);
}

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_fds) != 0) {
        log(QStringLiteral("Error: cannot watch for Ctrl+C and SIGTERM: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        m_fds[0] = m_fds[1] = -1;
        if (g_taken) {
            ::sigaction(SIGINT, &g_previousInterrupt, nullptr);
            ::sigaction(SIGTERM, &g_previousTerminate, nullptr);
            g_taken = false;
        }
        return;
    }
    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::readSignals);
    takeSignals();
    g_writeFd = m_fds[1];
    // A signal that came before (caught early) quits as soon as the loop reads the socket.
    if (g_signalPending) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_fds[1], &byte, 1);
    }
}

QuitOnSignals::~QuitOnSignals() {
    if (m_notifier == nullptr) {
        return;
    }
    ::sigaction(SIGINT, &g_previousInterrupt, nullptr);
    ::sigaction(SIGTERM, &g_previousTerminate, nullptr);
    g_taken = false;
    g_writeFd = -1;
    delete m_notifier;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void QuitOnSignals::readSignals() {
    char bytes[16];
    while (::read(m_fds[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication::quit();
}

}  // namespace platform
