// DelayingProxy: a TCP relay on 127.0.0.1 that stands in for a network with a round trip, for the
// benchmarks that measure what a user far from a server waits for. Each connection made to it is
// relayed to 127.0.0.1:target on a connection of its own, and every piece of bytes read from
// either side is handed on only `oneWay` after it arrived: a round trip through the relay takes
// twice that on top of the loopback's own. Bytes are relayed as they come (TLS passes through
// untouched), in order, with no bound on the bandwidth; one thread polls every socket.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace benchsupport {

class DelayingProxy {
public:
    DelayingProxy(int target, std::chrono::milliseconds oneWay);
    ~DelayingProxy();
    DelayingProxy(const DelayingProxy&) = delete;
    DelayingProxy& operator=(const DelayingProxy&) = delete;

    // The port it listens on; 0 when it could not listen.
    int port() const { return m_port; }
    // Connections accepted so far.
    int accepted() const { return m_accepted; }

private:
    void run();

    int m_target;
    std::chrono::milliseconds m_oneWay;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<int> m_accepted = 0;
    std::atomic<bool> m_stopping = false;
    std::thread m_thread;
};

}  // namespace benchsupport
