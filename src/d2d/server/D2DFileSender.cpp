#include "d2d/server/D2DFileSender.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

namespace {

// sendfile() has no MSG_NOSIGNAL: writing to a socket whose peer is gone raises SIGPIPE, which
// would end the process. The signal is blocked on this thread around the call, and one the call
// raised is taken off again before it is unblocked.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~SigpipeHeld() {
        const int saved = errno;
        if (!m_wasPending) {
            const timespec now{};
            while (sigtimedwait(&m_pipe, nullptr, &now) == -1 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
        errno = saved;
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t m_pipe{};
    sigset_t m_previous{};
    bool m_wasPending = false;
};

}  // namespace

D2DFileSender::D2DFileSender(qintptr socket, int file, qint64 offset, qint64 length,
                             QObject* parent)
    : QObject(parent),
      m_socket(::fcntl(int(socket), F_DUPFD_CLOEXEC, 0)),
      m_file(file),
      m_offset(offset),
      m_left(length),
      m_writable(nullptr) {
    if (m_socket < 0) {
        return;  // start() fails
    }
    m_writable = new QSocketNotifier(m_socket, QSocketNotifier::Write, this);
    m_writable->setEnabled(false);
    connect(m_writable, &QSocketNotifier::activated, this, &D2DFileSender::sendSome);
}

D2DFileSender::~D2DFileSender() {
    delete m_writable;  // before its descriptor goes
    if (m_socket >= 0) {
        ::close(int(m_socket));
    }
}

void D2DFileSender::start() {
    if (m_socket < 0) {
        emit failed();
        return;
    }
    sendSome();
}

void D2DFileSender::sendSome() {
    m_writable->setEnabled(false);
    qint64 burst = 0;
    while (m_left > 0) {
        if (burst >= kBurstBytes) {
            m_writable->setEnabled(true);  // still writable: back at the next turn of the loop
            emit progressed();
            return;
        }
        off_t offset = off_t(m_offset);
        ssize_t sent = 0;
        {
            const SigpipeHeld held;
            sent = ::sendfile(int(m_socket), m_file, &offset,
                              size_t(std::min(m_left, kBurstBytes - burst)));
        }
        if (sent > 0) {
            m_offset = offset;
            m_left -= sent;
            burst += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writable->setEnabled(true);
            if (burst > 0) {
                emit progressed();
            }
            return;
        }
        emit failed();  // 0: the file is shorter than promised; otherwise the socket broke
        return;
    }
    emit finished();
}
