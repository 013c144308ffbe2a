/*
 * Answers whether a local network is up. While a process-wide replacement check is set, it takes
 * the place of NetworkState.
 */
#include "d2d/screens/D2DWifiStatus.h"

#include "platform/services/NetworkState.h"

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
    return platform::NetworkState::isOnLocalNetwork();
}

void D2DWifiStatus::setCheck(Check check) {
    replacement() = std::move(check);
}
