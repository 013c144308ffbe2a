// CurlSession: the libcurl multi handle of one thread, shared by every BoundedReply made on that
// thread, so that connections, TLS sessions and looked-up names are kept and used again between
// its requests, at most kMaxKeptConnections idle at once. It drives every transfer of the thread
// from the thread's event loop (one notifier pair per socket libcurl watches, one timer) and tells
// each reply its news after libcurl has returned. Made on a thread's first request; it ends with
// its thread, closing the connections it kept.
#pragma once

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <array>

#include <curl/curl.h>

class QSocketNotifier;

namespace platform {

struct CurlLibrary;
class BoundedReply;

class CurlSession {
public:
    static constexpr long kMaxKeptConnections = 6;

    // This thread's session; null when libcurl cannot be used or the thread is ending.
    [[nodiscard]] static CurlSession* forThisThread();
    // Whether this thread's session has ended with the thread: no request is sent from it again.
    [[nodiscard]] static bool hasThisThreadEnded();

    // `reply`, made on this thread, is ended with the session if it is still alive then, whether
    // or not it has started.
    void follow(BoundedReply* reply);

    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    const CurlLibrary& curl() const { return *m_curl; }
    // Starts `easy` for `reply`, with the session's kept connections, names and TLS sessions.
    void add(CURL* easy, BoundedReply* reply);
    // Ends `easy` (before the reply cleans it up). A transfer that did not end whole closes its
    // connection, even one libcurl already kept: nothing of an answer cut short, or of bytes
    // after an answer without a body, is read as the next one's.
    void remove(CURL* easy, bool whole);

private:
    explicit CurlSession(const CurlLibrary& curl);
    void watchSocket(curl_socket_t socket, int what);
    void setTimer(long milliseconds);
    void drive(curl_socket_t socket, int events);
    void shutIdleConnectionsWithUnreadBytes();
    void watchIdle(curl_socket_t socket);
    void forgetIdle(curl_socket_t socket);

    const CurlLibrary* m_curl = nullptr;
    CURLM* m_multi = nullptr;
    CURLSH* m_share = nullptr;
    QTimer m_timer;
    QHash<curl_socket_t, std::array<QSocketNotifier*, 2>> m_notifiers;
    QHash<CURL*, QPointer<BoundedReply>> m_replies;
    QList<QPointer<BoundedReply>> m_followed;
    qsizetype m_followedAfterPrune = 16;
    // Sockets of kept connections no transfer is using, and the watches that shut one as soon as
    // anything comes on it (bytes no request asked for, or the server's close) while libcurl does
    // not read it.
    QList<curl_socket_t> m_idle;
    QHash<curl_socket_t, QSocketNotifier*> m_idleWatches;
};

}  // namespace platform
