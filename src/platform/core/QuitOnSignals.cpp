#include "platform/core/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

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

}  // namespace

QuitOnSignals::QuitOnSignals(QObject* parent) : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_fds) != 0) {
        log(QStringLiteral("Error: cannot watch for Ctrl+C and SIGTERM: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno))));
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    g_signalPending = 0;
    g_writeFd = m_fds[1];
    m_notifier = new QSocketNotifier(m_fds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::readSignals);
    takeSignal(SIGINT, &m_previousInterrupt);
    takeSignal(SIGTERM, &m_previousTerminate);
}

QuitOnSignals::~QuitOnSignals() {
    if (m_notifier == nullptr) {
        return;
    }
    ::sigaction(SIGINT, &m_previousInterrupt, nullptr);
    ::sigaction(SIGTERM, &m_previousTerminate, nullptr);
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
