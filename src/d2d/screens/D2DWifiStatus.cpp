#include "d2d/screens/D2DWifiStatus.h"

#include <QString>

#include "platform/services/NetworkReachability.h"

namespace {

D2DWifiStatus::Check& replacement() {
    static D2DWifiStatus::Check check;
    return check;
}

}  // namespace

bool D2DWifiStatus::isActive() {
    if (replacement()) {
        return replacement()();
    }
    // Any address off this machine: reachable exactly while some local network is up.
    return platform::NetworkReachability::currentReachabilityStatus(QStringLiteral("192.0.2.1")) !=
           platform::NetworkReachability::Status::NotReachable;
}

void D2DWifiStatus::setCheck(Check check) {
    replacement() = std::move(check);
}
