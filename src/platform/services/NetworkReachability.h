// A network reachability check for a host name, as the phone's reachability checker answers it:
// whether a request to that host could leave the machine now, without sending anything. A
// loopback host (localhost, 127.0.0.0/8, ::1) is reachable while the loopback interface is up;
// any other host while some other interface is up and running with an address. No name is
// looked up and no packet is sent, so a reachable host may still fail to answer.
// Any thread.
#pragma once

#include <QString>

namespace platform {

class NetworkReachability {
public:
    enum class Status { NotReachable, ReachableViaWiFi };

    NetworkReachability() = delete;

    // `hostOrUrl` is a host name or an address; a URL's host is taken from it.
    [[nodiscard]] static Status currentReachabilityStatus(const QString& hostOrUrl);
};

}  // namespace platform
