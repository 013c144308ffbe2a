// NetworkState: whether this machine is on a network now, as the desktop's network manager says
// through QNetworkInformation (its NetworkManager backend, loaded on first use). Where it does
// not run (no NetworkManager, no system bus) the network interfaces answer instead: some
// interface other than loopback is up and running with an address. Nothing is sent.
//
// isOnLocalNetwork() is the device link's "Wi-Fi is active": a link over Wi-Fi or Ethernet (or
// one whose medium the manager does not know), since desktop peers are as often on a cable;
// mobile data and Bluetooth links do not count. isConnected() is any link at all. Tests replace
// the answers for the whole process (setCheck). Main thread only.
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace platform {

class NetworkState {
public:
    enum class Link { None, LocalNetwork, OtherNetwork };
    using Check = std::function<Link()>;

    NetworkState() = delete;

    [[nodiscard]] static Link currentLink();
    [[nodiscard]] static bool isOnLocalNetwork() { return currentLink() == Link::LocalNetwork; }
    [[nodiscard]] static bool isConnected() { return currentLink() != Link::None; }
    // The network manager's backend in use ("networkmanager"), or empty when the interfaces
    // answer.
    [[nodiscard]] static QString backendName();
    // An empty check restores the real one.
    static void setCheck(Check check);

    // The landed answer from the interfaces alone: a running non-loopback interface with an
    // address (`loopback`: the loopback interface instead).
    [[nodiscard]] static bool hasRunningInterface(bool loopback);
};

}  // namespace platform
