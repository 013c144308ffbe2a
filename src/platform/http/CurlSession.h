// CurlSession: the libcurl multi handle of one thread, shared by every BoundedReply made on that
// thread, so that connections, TLS sessions and looked-up names are kept and used again between
// its requests, at most kMaxKeptConnections idle at once. It drives every transfer of the thread
// from the thread's event loop (one notifier pair per socket libcurl watches, one timer) and tells
// each reply its news after libcurl has returned. Made on a thread's first request; it ends with
// its thread, closing the connections it kept.
//
// A session is its thread's alone, and so are the replies it follows: those living on its thread
// that have something to end (a transfer, or timers of a request not sent yet). A reply joins the
// session of the thread it is made on, or of the thread that starts it, and leaves it on that
// thread as it finishes, gives up, goes or is handed to another thread; so the session never
// touches a reply of another thread, nor one that may be being deleted.
#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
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

    // `reply`, living on this thread, is ended with the session unless it leaves it first
    // (unfollow), whether or not it has started. Both on this thread only.
    void follow(BoundedReply* reply);
    void unfollow(BoundedReply* reply);

    ~CurlSession();
    CurlSession(const CurlSession&) = delete;
    CurlSession& operator=(const CurlSession&) = delete;

    const CurlLibrary& curl() const { return *m_curl; }
    // A transfer handle with every option at libcurl's default: one given back by an ended
    // transfer, or a new one; null when libcurl cannot make one.
    [[nodiscard]] CURL* takeEasy();
    // Gives back `easy`, removed from the session (remove()), for a later transfer of the thread.
    void giveBack(CURL* easy);
    // Starts `easy` for `reply`, with the session's kept connections, names and TLS sessions.
    void add(CURL* easy, BoundedReply* reply);
    // Ends `easy` (before the reply cleans it up). A transfer that did not end whole closes its
    // connection, even one libcurl already kept: nothing of an answer cut short, or of bytes
    // after an answer without a body, is read as the next one's.
    void remove(CURL* easy, bool whole);
    // Drives libcurl now when it asked to be driven at once, as its timer would a turn of the
    // event loop later. From the event loop only, never inside a libcurl call; it tells replies.
    void driveIfDue();

private:
    explicit CurlSession(const CurlLibrary& curl);
    // What is watched on one socket: what libcurl asks while a transfer uses it and, while its
    // connection is kept idle, anything coming. Its notifiers last as long as the socket, switched
    // on and off as that changes, rather than made again for every request.
    struct Watch {
        std::array<QSocketNotifier*, 2> notifiers{};  // read, write
        bool curlReads = false;
        bool curlWrites = false;
        bool idle = false;
    };

    void watchSocket(curl_socket_t socket, int what);
    void updateWatch(curl_socket_t socket, Watch& watch);
    void readable(curl_socket_t socket);
    void setTimer(long milliseconds);
    void drive(curl_socket_t socket, int events);
    void shutIdleConnectionsWithUnreadBytes();
    void watchIdle(curl_socket_t socket);
    void forgetIdle(curl_socket_t socket);
    // libcurl closes `socket`.
    void closing(curl_socket_t socket);

    const CurlLibrary* m_curl = nullptr;
    CURLM* m_multi = nullptr;
    CURLSH* m_share = nullptr;
    QTimer m_timer;
    QHash<curl_socket_t, Watch> m_watches;
    QHash<CURL*, QPointer<BoundedReply>> m_replies;
    QSet<BoundedReply*> m_followed;
    // Sockets of kept connections no transfer is using: they are shut as soon as anything comes on
    // them (bytes no request asked for, or the server's close) while libcurl does not read them.
    QList<curl_socket_t> m_idle;
    // Sockets libcurl stopped watching during the drive under way (`m_driving` deep), settled
    // once it has told its replies.
    QList<curl_socket_t> m_settleAfterDrive;
    int m_driving = 0;
    // Handles of ended transfers, reset, so that a request does not pay for a whole new one.
    QList<CURL*> m_spareEasies;
    // Set while the session ends: its thread's event loop has stopped, so nothing deleted later
    // would ever go.
    bool m_ending = false;
};

}  // namespace platform
