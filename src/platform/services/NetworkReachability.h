// A network reachability check for a host name, as the phone's reachability checker answers it:
// whether a request to that host could leave the machine now. A loopback host (localhost,
// 127.0.0.0/8, ::1) is reachable while the loopback interface is up; any other host while this
// machine is on a network (NetworkState) and its name resolves within kResolveTimeout (an address
// needs no lookup). Nothing is sent to the host, so a reachable host may still fail to answer.
// Main thread (NetworkState).
#pragma once

#include <QString>

#include <chrono>

namespace platform {

class NetworkReachability {
public:
    enum class Status { NotReachable, ReachableViaWiFi };

    static constexpr std::chrono::milliseconds kResolveTimeout{3000};

    NetworkReachability() = delete;

    // `hostOrUrl` is a host name or an address; a URL's host is taken from it.
    [[nodiscard]] static Status currentReachabilityStatus(const QString& hostOrUrl);
};

}  // namespace platform
