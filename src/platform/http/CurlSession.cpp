#include "platform/http/CurlSession.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QThread>
#include <QThreadStorage>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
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
    // Pruned of the deleted ones as it doubles, so that it stays within twice the replies alive.
    if (m_followed.size() >= 2 * m_followedAfterPrune) {
        m_followed.removeIf([](const QPointer<BoundedReply>& made) { return made.isNull(); });
        m_followedAfterPrune = std::max<qsizetype>(m_followed.size(), 16);
    }
    m_followed.append(reply);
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
    if (m_multi != nullptr) {
        // Nothing of this object is told from here on, neither while the replies still running
        // end their transfers nor while the kept connections close: the thread is ending, and
        // its timers and notifiers with it.
        m_curl->multiSetopt(m_multi, CURLMOPT_SOCKETFUNCTION, nullptr);
        m_curl->multiSetopt(m_multi, CURLMOPT_TIMERFUNCTION, nullptr);
    }
    m_timer.stop();
    // Replies made on this thread and outliving it end now: their transfers and their timers,
    // while the thread can still stop them; those not started yet never start. A reply moved to
    // another thread keeps its timers, which are that thread's now, but not its transfer here.
    const auto running = m_replies;
    for (const QPointer<BoundedReply>& reply : running) {
        if (reply && reply->thread() != QThread::currentThread()) {
            reply->endTransfer();
        }
    }
    const auto followed = m_followed;
    for (const QPointer<BoundedReply>& reply : followed) {
        if (reply && reply->thread() == QThread::currentThread()) {
            reply->abort();
        }
    }
    const auto startedHere = m_replies;  // made elsewhere, started here and still running
    for (const QPointer<BoundedReply>& reply : startedHere) {
        if (reply) {
            reply->abort();
        }
    }
    for (const auto& pair : std::as_const(m_notifiers)) {
        for (QSocketNotifier* notifier : pair) {
            dropNotifier(notifier, false);
        }
    }
    m_notifiers.clear();
    for (QSocketNotifier* watch : std::as_const(m_idleWatches)) {
        dropNotifier(watch, false);
    }
    m_idleWatches.clear();
    if (m_multi != nullptr) {
        m_curl->multiCleanup(m_multi);
    }
    if (m_share != nullptr) {
        m_curl->shareCleanup(m_share);
    }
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
            static_cast<CurlSession*>(self)->forgetIdle(socket);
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
            // ones; shut, it is found ended rather than used again. Done before the removal,
            // while the socket is surely still this connection's.
            ::shutdown(socket, SHUT_RDWR);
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
    // While libcurl reads the socket itself, its news drive the sweep.
    const auto watched = m_notifiers.constFind(socket);
    if (m_idleWatches.contains(socket) ||
        (watched != m_notifiers.constEnd() && (*watched)[0] != nullptr &&
         (*watched)[0]->isEnabled())) {
        return;
    }
    if (QAbstractEventDispatcher::instance() == nullptr) {
        return;
    }
    auto* watch = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read);
    QObject::connect(watch, &QSocketNotifier::activated,
                     [this] { shutIdleConnectionsWithUnreadBytes(); });
    m_idleWatches.insert(socket, watch);
}

void CurlSession::forgetIdle(curl_socket_t socket) {
    m_idle.removeAll(socket);
    if (QSocketNotifier* watch = m_idleWatches.take(socket)) {
        dropNotifier(watch, true);
    }
}

void CurlSession::watchSocket(curl_socket_t socket, int what) {
    auto found = m_notifiers.find(socket);
    if (what == CURL_POLL_REMOVE) {
        if (found != m_notifiers.end()) {
            for (QSocketNotifier* notifier : *found) {
                dropNotifier(notifier, true);
            }
            m_notifiers.erase(found);
        }
        // libcurl may say so only after the transfer's end: a kept connection is watched by
        // the session from then on.
        if (m_idle.contains(socket)) {
            watchIdle(socket);
        }
        return;
    }
    forgetIdle(socket);  // in use again
    if (QAbstractEventDispatcher::instance() == nullptr) {
        return;  // as for the timer
    }
    if (found == m_notifiers.end()) {
        found = m_notifiers.insert(socket, {nullptr, nullptr});
    }
    const std::array<QSocketNotifier::Type, 2> types{QSocketNotifier::Read, QSocketNotifier::Write};
    const std::array<bool, 2> wanted{(what & CURL_POLL_IN) != 0, (what & CURL_POLL_OUT) != 0};
    for (size_t i = 0; i < 2; ++i) {
        QSocketNotifier*& notifier = (*found)[i];
        if (wanted[i] && notifier == nullptr) {
            notifier = new QSocketNotifier(qintptr(socket), types[i]);
            const int events = i == 0 ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
            QObject::connect(notifier, &QSocketNotifier::activated,
                             [this, socket, events] { drive(socket, events); });
        }
        if (notifier != nullptr) {
            notifier->setEnabled(wanted[i]);
        }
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
            ::shutdown(p.fd, SHUT_RDWR);
            forgetIdle(p.fd);
        }
    }
}

void CurlSession::drive(curl_socket_t socket, int events) {
    shutIdleConnectionsWithUnreadBytes();
    int running = 0;
    m_curl->multiSocketAction(m_multi, socket, events, &running);
    QHash<BoundedReply*, int> ended;
    int left = 0;
    while (CURLMsg* message = m_curl->multiInfoRead(m_multi, &left)) {
        if (message->msg == CURLMSG_DONE) {
            if (const QPointer<BoundedReply> reply = m_replies.value(message->easy_handle)) {
                ended.insert(reply.data(), message->data.result);
            }
        }
    }
    // Told outside libcurl's calls, each in turn; a handler may end any reply, or start one.
    const QList<QPointer<BoundedReply>> replies = m_replies.values();
    for (const QPointer<BoundedReply>& reply : replies) {
        if (reply) {
            const auto found = ended.constFind(reply.data());
            reply->afterCurl(found != ended.constEnd(), found != ended.constEnd() ? *found : 0);
        }
    }
}

}  // namespace platform
