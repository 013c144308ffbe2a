// Hostile clients on many loopback addresses (127.0.0.<first> and up, one connection each; Linux
// routes all of 127/8 to the loopback interface), driven from a thread of their own so a server on
// the test's thread keeps running. Each holds its connection the way a host that wants the
// server's slots would, and opens another soon after the server closes it:
//   - Resting: sends `request` (keep-alive), reads the answer and rests, sending it again every
//     `every`;
//   - SlowHead: sends `request`, a head that never ends, one byte every `every` after its first
//     line;
//   - Churn: sends `request` (a byte of a head, say) and nothing more;
//   - Pipelining: sends `request` (many requests back to back) and never reads a byte, on a
//     socket that takes little of the answers.
// Each address may hold several connections (`perAddress`), and a resting one may be closed and
// replaced by its client (`closeAfter`). What they achieved is counted. Stopped and closed by the
// destructor.
#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <thread>

namespace testsupport {

class ManyAddressClients {
public:
    enum class Behaviour { Resting, SlowHead, Churn, Pipelining };
    struct Options {
        quint16 port = 0;
        int addresses = 64;
        int firstAddress = 2;  // the last byte of the first address
        Behaviour behaviour = Behaviour::Resting;
        QByteArray request;
        std::chrono::milliseconds every{1000};
        // A closed connection is opened again after this pause.
        std::chrono::milliseconds reconnectAfter{100};
        int perAddress = 1;
        // A client closes its connection this long after opening it, once answered, and opens
        // another (0: never).
        std::chrono::milliseconds closeAfter{0};
    };

    explicit ManyAddressClients(Options options);
    ~ManyAddressClients();
    ManyAddressClients(const ManyAddressClients&) = delete;
    ManyAddressClients& operator=(const ManyAddressClients&) = delete;

    // Connections open now (connected, and not closed by the server as far as they know).
    int open() const { return m_open; }
    // Connections opened in all, and closed by the server.
    int opened() const { return m_opened; }
    int closedByServer() const { return m_closedByServer; }
    // Complete answers received.
    int answers() const { return m_answers; }

private:
    void run();

    const Options m_options;
    std::atomic<bool> m_stop = false;
    std::atomic<int> m_open = 0;
    std::atomic<int> m_opened = 0;
    std::atomic<int> m_closedByServer = 0;
    std::atomic<int> m_answers = 0;
    std::thread m_thread;
};

}  // namespace testsupport
