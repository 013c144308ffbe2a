// The listening thread and lifetime of a cpp-httplib server on 127.0.0.1, shared by the fake
// servers of the tests and of the tools. It reads requests of at most 64 KiB with time-outs of
// 5 seconds and answers one request per connection (so stopping never waits for an idle client);
// routes, and other options where needed, are set on http() before start().
//
// start() returns once the server accepts connections and its accept loop runs. That makes stop()
// safe at any moment: cpp-httplib's own stop does nothing until its loop has begun, and a loop
// begun after such a stop would run, and its thread be waited for, for ever. stop() closes the
// listening socket, lets the handlers of open connections finish and waits for the thread; long
// answers (a trickle) ask isStopping() so that stopping never waits on them.
//
// One start per object. start() and stop() from one thread at a time, never from a handler; the
// other members from any thread.
#pragma once

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    httplib::Server& http() { return *m_server; }

    // Listens on 127.0.0.1:port (0: a free port). False when the port cannot be had or the server
    // was started before.
    [[nodiscard]] bool start(int port = 0);
    // Stops serving; any number of times, also before or without start().
    void stop();

    bool isListening() const { return m_listening; }
    bool isStopping() const { return m_stopping; }
    // The port listened on; 0 before start() succeeded.
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>".
    QString baseUrl() const;

    // From this call on, every server appends a line per answered request to `path` (made
    // owner-only): "<port> <method> <path> <status>", the path without its query. For the
    // hand-run fakes, whose users and scripts want to see what reached them. Empty turns it off.
    static void setRequestLog(const QString& path);
    // From this call on, while a file exists at `path`, every server holds each answer it made
    // (for at most kMostHeldSeconds) before sending it: a slow service, for scripts that act
    // while a request is out. Empty turns it off.
    static constexpr int kMostHeldSeconds = 60;
    static void setAnswerHold(const QString& path);

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<int> m_port = 0;
    std::atomic<bool> m_listening = false;
    std::atomic<bool> m_stopping = false;
    bool m_started = false;
};
