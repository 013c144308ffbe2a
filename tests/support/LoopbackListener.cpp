/*
 * Opens a loopback TCP listener on a port the system chooses, accepts connections while polling a
 * stop flag, and shuts a threaded server down in a fixed order.
 */
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

int listenOnLoopback(int& port, int backlog) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at 0 so that bind picks a free one; getsockname then reads the chosen port
    // back into address.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    // If any step fails, the listener is closed and -1 is returned, and port is left unchanged.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

int acceptNext(int listener, const std::atomic<bool>& stopping) {
    while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        // The 50 ms timeout bounds how long it takes to notice that stopping is set; timeouts and
        // poll errors just loop.
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        // A failed accept loops back and checks stopping again.
        if (const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); socket >= 0) {
            return socket;
        }
    }
    return -1;
}

void stopServing(const ServingThreads& serving, int listener, bool closeSockets) {
    serving.stopping = true;
    if (serving.acceptor.joinable()) {
        // Once the acceptor has been joined, it can take no further connections while the sockets
        // are being cut.
        serving.acceptor.join();
    }
    {
        const std::lock_guard lock(serving.mutex);
        for (const int socket : serving.sockets) {
            ::shutdown(socket, SHUT_RDWR);
        }
    }
    for (std::thread& thread : serving.threads) {
        thread.join();
    }
    if (closeSockets) {
        for (const int socket : serving.sockets) {
            ::close(socket);
        }
    }
    if (listener >= 0) {
        ::close(listener);
    }
}

}  // namespace testsupport
