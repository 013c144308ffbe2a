// Whether the device link can reach peers: some network interface other than loopback is up
// with an address (this machine's stand-in for "Wi-Fi is active"). Nothing is sent. Tests
// replace the check for the whole process. Main thread only.
#pragma once

#include <functional>

class D2DWifiStatus {
public:
    using Check = std::function<bool()>;

    D2DWifiStatus() = delete;

    static bool isActive();
    // An empty check restores the real one.
    static void setCheck(Check check);
};
