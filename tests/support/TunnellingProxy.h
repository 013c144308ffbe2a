// A web proxy on 127.0.0.1 for the reader's proxy rule: it tunnels CONNECT requests and carries
// absolute-form requests ("GET http://host:port/path"), reaching every host on 127.0.0.1 (so a
// made-up name works through it alone), and counts what it carried; a request for a host it
// cannot reach it answers itself with 502, as a proxy whose upstream is down. Set to refuse, it
// answers every request itself: 407 with an endless body, or a gateway's 502, 503 or 504. Set
// silent, it reads every request and answers nothing. As a SOCKS5 proxy it carries connections
// asked for by name or address.
#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class TunnellingProxy {
public:
    enum class Mode { Carry, Refuse407Endless, Refuse502, Refuse503, Refuse504, Silent, Socks5 };

    explicit TunnellingProxy(Mode mode = Mode::Carry);
    ~TunnellingProxy();
    TunnellingProxy(const TunnellingProxy&) = delete;
    TunnellingProxy& operator=(const TunnellingProxy&) = delete;

    bool isListening() const { return m_listener >= 0; }
    // "http://127.0.0.1:<port>" ("socks5h://" for SOCKS5), as http_proxy takes it.
    QByteArray address() const;
    // Requests it was asked to carry (CONNECT or absolute-form), each counted once.
    int carried() const { return m_carried.load(); }
    // Requests for the default ports (80 and 443, named or not) are carried to `port` on
    // 127.0.0.1 from now on, so that addresses without a port reach a server of the test.
    void carryDefaultPortsTo(int port) { m_defaultPortsTo = port; }
    // Bytes of its own refusals it managed to hand to the client.
    long long refusalBytes() const { return m_refusalBytes.load(); }

private:
    void acceptLoop();
    void serve(int socket);
    void serveSocks(int socket);

    Mode m_mode;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<int> m_carried = 0;
    std::atomic<int> m_defaultPortsTo = 0;
    std::atomic<long long> m_refusalBytes = 0;
    std::mutex m_mutex;
    std::vector<int> m_sockets;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}  // namespace testsupport
