// A listening TCP socket on 127.0.0.1 at a port the system picks, for the tests' own servers.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

// The listening socket (close-on-exec), its port in `port`; -1 when none could be made.
int listenOnLoopback(int& port, int backlog = 64);

// The next connection on `listener` (close-on-exec), waiting for one in steps of 50 ms; -1 once
// `stopping` is set.
int acceptNext(int listener, const std::atomic<bool>& stopping);

// The threads and sockets of a server with one accepting thread and a thread per connection.
struct ServingThreads {
    std::atomic<bool>& stopping;
    std::thread& acceptor;
    std::mutex& mutex;          // guards `sockets` while the server runs
    std::vector<int>& sockets;  // the connections' sockets
    std::vector<std::thread>& threads;
};

// Ends such a server: the acceptor stops, every connection is cut so its thread returns, and the
// threads are joined; then the connections' sockets are closed when `closeSockets` (their threads
// did not), and the listener.
void stopServing(const ServingThreads& serving, int listener, bool closeSockets);

}  // namespace testsupport
