// A cpp-httplib server of a benchmark's own (one that keeps connections, or speaks TLS), listening
// on a thread of its own.
#pragma once

#include <httplib.h>

#include <chrono>
#include <thread>

namespace benchsupport {

// Listens with `server`, already bound, on `thread`.
inline void startListening(httplib::Server& server, std::thread& thread) {
    thread = std::thread([&server] { server.listen_after_bind(); });
}

// Stops it and waits for its thread. cpp-httplib's stop does nothing before its loop has begun,
// so that is waited for first.
inline void stopListening(httplib::Server& server, std::thread& thread) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (thread.joinable() && !server.is_running() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    server.stop();
    if (thread.joinable()) {
        thread.join();
    }
}

}  // namespace benchsupport
