// Whether the device link can reach peers ("Wi-Fi is active"): this machine is on a local
// network, over Wi-Fi or Ethernet, as the desktop's network manager says (NetworkState). Nothing
// is sent. Tests replace the check for the whole process. Main thread only.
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
