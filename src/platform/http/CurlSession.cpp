#include "platform/http/CurlSession.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadStorage>
#include <QVarLengthArray>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/MainThread.h"
#include "platform/http/BoundedReply.h"
#include "platform/http/CurlLibrary.h"

namespace platform {

namespace {

// Ended and cleared at the thread's end; `ended` keeps a late caller from making another.
thread_local std::unique_ptr<CurlSession> t_session;
thread_local bool t_ended = false;

// Ends its thread's session when Qt ends the thread's storage: for a thread Qt runs, as the thread
// finishes, after its `finished` and its deferred deletions, while its event loop's timers and
// notifiers still stand and before anyone waiting for the thread is woken; for the main thread,
// as the application object goes (a later one may make a session again).
struct SessionEnd {
    bool mainThread = false;
    ~SessionEnd() {
        t_ended = !mainThread;
        t_session.reset();
    }
};

QThreadStorage<SessionEnd*>& sessionEnds() {
    static QThreadStorage<SessionEnd*> ends;
    return ends;
}

// The last word, once thread-local objects go, for a session made after Qt's storage had ended.
struct LastSessionEnd {
    ~LastSessionEnd() {
        t_ended = true;
        t_session.reset();
    }
};
thread_local LastSessionEnd t_lastSessionEnd;

// Ends a connection at once: the peer gets a reset and what it sent is dropped. A shutdown alone
// leaves a peer that filled our receive window waiting for room that never comes, and the
// connection open until libcurl next looks at the ones it keeps. The descriptor stays libcurl's,
// an unconnected socket it finds ended and closes through the session.
void endConnectionNow(curl_socket_t socket) {
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    if (::connect(socket, &unspecified, sizeof(unspecified)) != 0) {
        ::shutdown(socket, SHUT_RDWR);
    }
}

void dropNotifier(QSocketNotifier* notifier, bool later) {
    if (notifier == nullptr) {
        return;
    }
    notifier->setEnabled(false);
    notifier->disconnect();
    if (later) {
        notifier->deleteLater();  // it may be telling of its socket right now
    } else {
        delete notifier;
    }
}

}  // namespace

CurlSession* CurlSession::forThisThread() {
    if (t_ended) {
        return nullptr;
    }
    if (!t_session) {
        const CurlLibrary* curl = CurlLibrary::instance();
        if (curl == nullptr) {
            return nullptr;
        }
        (void)&t_lastSessionEnd;  // made with the session, so that it ends it
        t_session.reset(new CurlSession(*curl));
        if (t_session->m_multi == nullptr) {
            t_session.reset();
            return nullptr;
        }
        if (!sessionEnds().hasLocalData()) {
            sessionEnds().setLocalData(new SessionEnd{isMainThread()});
        }
    }
    return t_session.get();
}

bool CurlSession::hasThisThreadEnded() {
    return t_ended;
}

void CurlSession::follow(BoundedReply* reply) {
    if (reply->m_session == this) {
        return;
    }
    reply->m_session = this;
    m_followed.insert(reply);
}

void CurlSession::unfollow(BoundedReply* reply) {
    if (reply->m_session == this) {
        reply->m_session = nullptr;
        m_followed.remove(reply);
    }
}

CurlSession::CurlSession(const CurlLibrary& curl) : m_curl(&curl) {
    m_multi = curl.multiInit();
    if (m_multi == nullptr) {
        return;
    }
    m_share = curl.shareInit();
    if (m_share != nullptr) {
        // One thread uses it: no locks needed.
        curl.shareSetopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { drive(CURL_SOCKET_TIMEOUT, 0); });
    // A cache, never a queue: a request finding no idle connection to its host opens one, as
    // when nothing was kept; of those idle after their answers, at most kMaxKeptConnections stay.
    curl.multiSetopt(m_multi, CURLMOPT_MAX_HOST_CONNECTIONS, 0L);
    curl.multiSetopt(m_multi, CURLMOPT_MAXCONNECTS, kMaxKeptConnections);
    curl.multiSetopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl.multiSetopt(
        m_multi, CURLMOPT_SOCKETFUNCTION,
        +[](CURL*, curl_socket_t socket, int what, void* self, void*) -> int {
            static_cast<CurlSession*>(self)->watchSocket(socket, what);
            return 0;
        });
    curl.multiSetopt(m_multi, CURLMOPT_TIMERDATA, this);
    curl.multiSetopt(
        m_multi, CURLMOPT_TIMERFUNCTION, +[](CURLM*, long ms, void* self) -> int {
            static_cast<CurlSession*>(self)->setTimer(ms);
            return 0;
        });
}

CurlSession::~CurlSession() {
    m_ending = true;
    if (m_multi != nullptr) {
        // Nothing of this object is told from here on, neither while the replies still running
        // end their transfers nor while the kept connections close: the thread is ending, and
        // its timers and notifiers with it.
        m_curl->multiSetopt(m_multi, CURLMOPT_SOCKETFUNCTION, nullptr);
        m_curl->multiSetopt(m_multi, CURLMOPT_TIMERFUNCTION, nullptr);
    }
    m_timer.stop();
    // The replies of this thread still running or waiting to start end now, their transfers and
    // their timers, while the thread can still stop them; those not started yet never start.
    // Each is this thread's and alive: one that went, or was handed to another thread, left.
    const QSet<BoundedReply*> followed = std::exchange(m_followed, {});
    for (BoundedReply* reply : followed) {
        reply->m_session = nullptr;
        reply->abort();
    }
    // Every transfer started here was a followed reply's.
    Q_ASSERT(m_replies.isEmpty());
    for (const Watch& watch : std::as_const(m_watches)) {
        for (QSocketNotifier* notifier : watch.notifiers) {
            dropNotifier(notifier, false);
        }
    }
    m_watches.clear();
    for (CURL* easy : std::as_const(m_spareEasies)) {
        m_curl->easyCleanup(easy);
    }
    m_spareEasies.clear();
    if (m_multi != nullptr) {
        m_curl->multiCleanup(m_multi);
    }
    if (m_share != nullptr) {
        m_curl->shareCleanup(m_share);
    }
}

CURL* CurlSession::takeEasy() {
    if (!m_spareEasies.isEmpty()) {
        return m_spareEasies.takeLast();
    }
    return m_curl->easyInit();
}

void CurlSession::giveBack(CURL* easy) {
    // As many as transfers may run at once on the kept connections; a burst beyond that ends its
    // handles.
    if (m_spareEasies.size() >= kMaxKeptConnections) {
        m_curl->easyCleanup(easy);
        return;
    }
    // Back to libcurl's defaults: nothing of this transfer's options, callbacks or pointers is
    // left for the next. The connections, names and TLS sessions are the session's, not its.
    m_curl->easyReset(easy);
    m_spareEasies.append(easy);
}

void CurlSession::add(CURL* easy, BoundedReply* reply) {
    m_curl->easySetopt(easy, CURLOPT_PRIVATE, reply);
    if (m_share != nullptr) {
        m_curl->easySetopt(easy, CURLOPT_SHARE, m_share);
    }
    // Every socket's end passes here, so that a number kept as idle is never a later socket's.
    m_curl->easySetopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    m_curl->easySetopt(
        easy, CURLOPT_CLOSESOCKETFUNCTION, +[](void* self, curl_socket_t socket) -> int {
            static_cast<CurlSession*>(self)->closing(socket);
            return ::close(socket);
        });
    m_replies.insert(easy, reply);
    m_curl->multiAddHandle(m_multi, easy);
}

void CurlSession::remove(CURL* easy, bool whole) {
    if (!m_replies.contains(easy)) {
        return;
    }
    m_replies.remove(easy);
    // The connection's socket while it is open: this transfer's, or a kept one's after its end.
    curl_socket_t socket = CURL_SOCKET_BAD;
    m_curl->easyGetinfo(easy, CURLINFO_ACTIVESOCKET, &socket);
    if (!whole) {
        m_curl->easySetopt(easy, CURLOPT_FORBID_REUSE, 1L);
        if (socket != CURL_SOCKET_BAD) {
            // A transfer libcurl saw to its end has already put its connection among the kept
            // ones; ended, it is found so rather than used again. Done before the removal,
            // while the socket is surely still this connection's.
            endConnectionNow(socket);
            forgetIdle(socket);
        }
    }
    m_curl->multiRemoveHandle(m_multi, easy);
    if (whole && socket == CURL_SOCKET_BAD) {
        // An answer found whole at its head (a 204's, a HEAD's) may be told before libcurl has
        // done with its transfer and kept its connection: known from the removal on.
        m_curl->easyGetinfo(easy, CURLINFO_ACTIVESOCKET, &socket);
    }
    if (whole && socket != CURL_SOCKET_BAD && !m_idle.contains(socket)) {
        m_idle.append(socket);
        watchIdle(socket);
    }
}

void CurlSession::watchIdle(curl_socket_t socket) {
    const auto found = m_watches.find(socket);
    if (found != m_watches.end() || QAbstractEventDispatcher::instance() != nullptr) {
        Watch& watch = found != m_watches.end() ? *found : m_watches[socket];
        watch.idle = true;
        updateWatch(socket, watch);
    }
}

void CurlSession::forgetIdle(curl_socket_t socket) {
    m_idle.removeAll(socket);
    if (const auto found = m_watches.find(socket); found != m_watches.end() && found->idle) {
        found->idle = false;
        updateWatch(socket, *found);
    }
}

void CurlSession::closing(curl_socket_t socket) {
    m_idle.removeAll(socket);
    if (const auto found = m_watches.find(socket); found != m_watches.end()) {
        for (QSocketNotifier* notifier : found->notifiers) {
            // While the session runs, it may be telling of its socket right now; once it ends,
            // no event loop is left to delete it later.
            dropNotifier(notifier, !m_ending);
        }
        m_watches.erase(found);
    }
}

void CurlSession::watchSocket(curl_socket_t socket, int what) {
    auto found = m_watches.find(socket);
    if (what == CURL_POLL_REMOVE) {
        // The notifiers stay for the socket's next transfer. A transfer's end is told while the
        // session drives libcurl, and its connection, kept, is watched as idle right after: its
        // read notifier is switched off only if that does not happen by the end of the drive, not
        // off and on again for every request.
        if (found != m_watches.end()) {
            found->curlReads = false;
            found->curlWrites = false;
            if (m_driving > 0) {
                m_settleAfterDrive.append(socket);
                if (QSocketNotifier* write = found->notifiers[1]) {
                    write->setEnabled(false);
                }
            } else {
                updateWatch(socket, *found);
            }
        }
        return;
    }
    m_idle.removeAll(socket);  // in use again
    if (found == m_watches.end()) {
        if (QAbstractEventDispatcher::instance() == nullptr) {
            return;  // as for the timer
        }
        found = m_watches.insert(socket, {});
    }
    found->idle = false;
    found->curlReads = (what & CURL_POLL_IN) != 0;
    found->curlWrites = (what & CURL_POLL_OUT) != 0;
    updateWatch(socket, *found);
}

void CurlSession::updateWatch(curl_socket_t socket, Watch& watch) {
    const std::array<bool, 2> wanted{watch.curlReads || watch.idle, watch.curlWrites};
    for (size_t i = 0; i < 2; ++i) {
        QSocketNotifier*& notifier = watch.notifiers[i];
        if (wanted[i] && notifier == nullptr) {
            if (QAbstractEventDispatcher::instance() == nullptr) {
                continue;
            }
            if (i == 0) {
                notifier = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read);
                QObject::connect(notifier, &QSocketNotifier::activated,
                                 [this, socket] { readable(socket); });
            } else {
                notifier = new QSocketNotifier(qintptr(socket), QSocketNotifier::Write);
                QObject::connect(notifier, &QSocketNotifier::activated,
                                 [this, socket] { drive(socket, CURL_CSELECT_OUT); });
            }
        }
        if (notifier != nullptr) {
            notifier->setEnabled(wanted[i]);
        }
    }
}

void CurlSession::readable(curl_socket_t socket) {
    const auto found = m_watches.find(socket);
    if (found == m_watches.end()) {
        return;
    }
    if (found->curlReads) {
        drive(socket, CURL_CSELECT_IN);  // which sweeps the idle ones first
    } else if (found->idle) {
        shutIdleConnectionsWithUnreadBytes();
    } else {
        updateWatch(socket, *found);  // no longer anyone's to read: switched off at once
    }
}

void CurlSession::setTimer(long milliseconds) {
    // Without its event loop's dispatcher (the application object going, its children last)
    // there is nothing to time; what still runs is being ended.
    if (QAbstractEventDispatcher::instance() == nullptr) {
        return;
    }
    if (milliseconds < 0) {
        m_timer.stop();
    } else {
        m_timer.start(int(milliseconds));
    }
}

void CurlSession::driveIfDue() {
    if (m_timer.isActive() && m_timer.interval() == 0) {
        m_timer.stop();
        drive(CURL_SOCKET_TIMEOUT, 0);
    }
}

void CurlSession::shutIdleConnectionsWithUnreadBytes() {
    if (m_idle.isEmpty()) {
        return;
    }
    std::vector<pollfd> polls;
    for (const curl_socket_t socket : std::as_const(m_idle)) {
        polls.push_back({socket, POLLIN, 0});
    }
    if (::poll(polls.data(), nfds_t(polls.size()), 0) <= 0) {
        return;
    }
    for (const pollfd& p : polls) {
        if (p.revents != 0) {
            // Bytes no request asked for (or the server's close): libcurl finds the connection
            // ended and makes a new one, rather than read them as the next answer's head.
            endConnectionNow(p.fd);
            forgetIdle(p.fd);
        }
    }
}

void CurlSession::drive(curl_socket_t socket, int events) {
    shutIdleConnectionsWithUnreadBytes();
    int running = 0;
    ++m_driving;
    m_curl->multiSocketAction(m_multi, socket, events, &running);
    // Told outside libcurl's calls, each in turn; a handler may end any reply, or start one.
    QVarLengthArray<std::pair<QPointer<BoundedReply>, int>, 8> ended;
    int left = 0;
    while (CURLMsg* message = m_curl->multiInfoRead(m_multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            if (BoundedReply* reply = m_replies.value(message->easy_handle)) {
                ended.append({reply, int(message->data.result)});
            }
        }
    }
    QVarLengthArray<QPointer<BoundedReply>, 8> replies;
    for (const QPointer<BoundedReply>& reply : std::as_const(m_replies)) {
        replies.append(reply);
    }
    for (const QPointer<BoundedReply>& reply : replies) {
        if (reply) {
            const auto found = std::find_if(ended.begin(), ended.end(),
                                            [&](const auto& done) { return done.first == reply; });
            reply->afterCurl(found != ended.end(), found != ended.end() ? found->second : 0);
        }
    }
    if (--m_driving == 0) {
        const QList<curl_socket_t> settle = std::exchange(m_settleAfterDrive, {});
        for (const curl_socket_t done : settle) {
            if (const auto found = m_watches.find(done); found != m_watches.end()) {
                updateWatch(done, *found);
            }
        }
    }
}

}  // namespace platform
