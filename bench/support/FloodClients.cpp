#include "support/FloodClients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <thread>
#include <vector>

namespace benchsupport {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::string_view kClosingPing =
    "GET /?D2D=1&action=ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
constexpr milliseconds kAnswerWithin{5000};

// As many descriptors as the system lets this process have.
void allowAllDescriptors() {
    // Only the soft limit is raised, up to the hard one; a failure is ignored.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// A non-blocking connection from `source` to 127.0.0.1:`port` under way; -1 when it cannot begin.
int beginConnection(const std::string& source, quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in from{};
    from.sin_family = AF_INET;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Each client is bound to its given source address before connecting, so the clients are
    // spread over several source addresses. EINPROGRESS is the normal start of a non-blocking
    // connect.
    if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int msUntil(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now()).count();
    // The result is clamped to 0–1000 ms, so poll never gets a negative timeout and wakes at least
    // once a second.
    return int(std::clamp<long long>(left, 0, 1000));
}

struct FloodClient {
    std::string address;
    int fd = -1;
    bool connecting = false;
    Clock::time_point openedAt;
};

}  // namespace

int runFlood(const FloodOptions& options) {
    allowAllDescriptors();
    std::vector<FloodClient> clients(size_t(options.addresses * options.perAddress));
    for (size_t i = 0; i < clients.size(); ++i) {
        clients[i].address = "127.0.0." + std::to_string(2 + int(i) / options.perAddress);
    }
    const bool closing = options.kind == FloodOptions::Kind::Closing;
    const auto end = Clock::now() + options.lasting;
    long opened = 0;
    long answered = 0;
    const auto shut = [](FloodClient& client) {
        ::close(client.fd);
        client.fd = -1;
    };
    while (Clock::now() < end) {
        std::vector<pollfd> polls;
        std::vector<FloodClient*> polled;
        const auto now = Clock::now();
        for (FloodClient& client : clients) {
            // In the held kind, a client is closed once its hold has elapsed and reopened in the
            // same pass.
            if (client.fd >= 0 && !closing && now - client.openedAt >= options.hold) {
                shut(client);
            }
            if (client.fd < 0) {
                client.fd = beginConnection(client.address, options.port);
                if (client.fd < 0) {
                    continue;  // out of ports or descriptors for now: again next round
                }
                client.connecting = true;
                client.openedAt = now;
                // `opened` counts every connection begun, including reopenings.
                ++opened;
            }
            if (closing) {
                // A client that is connecting waits until it is writable, meaning the connect is
                // done. After it has sent its request, it waits for the answer to be readable.
                polls.push_back({client.fd, short(client.connecting ? POLLOUT : POLLIN), 0});
                polled.push_back(&client);
            }
        }
        if (!closing) {
            // The held kind polls nothing; it loops only to close and reopen clients on time.
            std::this_thread::sleep_for(milliseconds(5));
            continue;
        }
        ::poll(polls.data(), polls.size(), 5);
        for (size_t i = 0; i < polls.size(); ++i) {
            FloodClient& client = *polled[i];
            if (polls[i].revents == 0) {
                continue;
            }
            if (client.connecting) {
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &error, &size);
                if (error != 0 || ::send(client.fd, kClosingPing.data(), kClosingPing.size(),
                                         MSG_NOSIGNAL) != ssize_t(kClosingPing.size())) {
                    shut(client);
                    continue;
                }
                client.connecting = false;
                continue;
            }
            char buffer[4096];
            ssize_t n = 0;
            // Drains everything available. Every chunk that holds "HTTP/1.1 200" counts as one
            // answer.
            while ((n = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
                if (std::string_view(buffer, size_t(n)).find("HTTP/1.1 200") !=
                    std::string_view::npos) {
                    ++answered;
                }
            }
            // The server closing (0 bytes) or a real error ends the client, and it reopens on the
            // next pass; EAGAIN leaves it waiting.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                shut(client);
            }
        }
    }
    for (FloodClient& client : clients) {
        if (client.fd >= 0) {
            ::close(client.fd);
        }
    }
    std::printf("opened %ld answered %ld\n", opened, answered);
    return 0;
}

int runBystander(const BystanderOptions& options) {
    int misses = 0;
    for (int index = 0; index < options.tries; ++index) {
        if (index > 0) {
            std::this_thread::sleep_for(options.between);
        }
        const auto began = Clock::now();
        // Each try gets sendAfter plus 5 s in all, counted from its start.
        const auto deadline = began + options.sendAfter + kAnswerWithin;
        const char* outcome = "answered";
        std::string received;
        const int fd = beginConnection(options.address, options.port);
        if (fd < 0) {
            outcome = "not connected";
        } else {
            pollfd writable{fd, POLLOUT, 0};
            // Waits until the connect finishes or the deadline passes.
            while (::poll(&writable, 1, msUntil(deadline)) == 0 && Clock::now() < deadline) {
            }
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
            // A connection not writable by the deadline and a connect error both count as "not
            // connected".
            if (!(writable.revents & POLLOUT) || error != 0) {
                outcome = "not connected";
            } else {
                std::this_thread::sleep_for(options.sendAfter);
                if (::send(fd, kClosingPing.data(), kClosingPing.size(), MSG_NOSIGNAL) !=
                    ssize_t(kClosingPing.size())) {
                    outcome = "closed before its request";
                } else {
                    bool ended = false;
                    // Reads until the server closes or the deadline passes; a poll timeout only
                    // loops back to check the clock.
                    while (!ended && Clock::now() < deadline) {
                        pollfd readable{fd, POLLIN, 0};
                        if (::poll(&readable, 1, msUntil(deadline)) <= 0) {
                            continue;
                        }
                        char buffer[4096];
                        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                        if (n > 0) {
                            received.append(buffer, size_t(n));
                        } else {
                            ended = true;
                        }
                    }
                    // It is a pong only when the reply starts with the 200 status line and the
                    // whole text received ends with "pong". For example, a reply cut off before
                    // its body counts as "closed unanswered".
                    const bool pong = received.rfind("HTTP/1.1 200", 0) == 0 &&
                                      received.size() >= 4 &&
                                      received.compare(received.size() - 4, 4, "pong") == 0;
                    if (!pong) {
                        outcome = ended ? "closed unanswered" : "no answer within 5 s";
                    }
                }
            }
            ::close(fd);
        }
        // Any outcome other than "answered" counts as a miss.
        const bool missed = std::string_view(outcome) != "answered";
        misses += missed ? 1 : 0;
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - began).count();
        std::printf("try %d: %s after %lld ms\n", index + 1, outcome, static_cast<long long>(took));
    }
    std::printf("tries %d misses %d\n", options.tries, misses);
    std::fflush(stdout);
    return 0;
}

}  // namespace benchsupport
