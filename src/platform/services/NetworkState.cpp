/*
 * Tells what kind of link this machine has now. The network manager's view through
 * QNetworkInformation comes first. The interface list answers when no backend loads or
 * reachability is Unknown. A process-wide check set through setCheck overrides both in
 * currentLink.
 */
#include "platform/services/NetworkState.h"

#include <QNetworkInformation>
#include <QNetworkInterface>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Created on first use; an empty std::function tests false, which leaves the real answers in
// force.
NetworkState::Check& replacement() {
    static NetworkState::Check check;
    return check;
}

// The manager's backend, loaded once; nullptr where it does not run.
QNetworkInformation* manager() {
    // Runs once per process, so the backend load is tried and the fallback logged only once; a
    // failed load is never retried.
    static const bool loaded = [] {
        const bool ok = QNetworkInformation::loadBackendByName(u"networkmanager");
        if (!ok) {
            log(
                QStringLiteral("No network manager: the network interfaces tell whether this "
                               "machine is on a network"));
        }
        return ok;
    }();
    return loaded ? QNetworkInformation::instance() : nullptr;
}

NetworkState::Link linkFromInterfaces() {
    return NetworkState::hasRunningInterface(false) ? NetworkState::Link::LocalNetwork
                                                    : NetworkState::Link::None;
}

}  // namespace

bool NetworkState::hasRunningInterface(bool loopback) {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
        // Skips interfaces that are down, not running, or on the wrong side of the loopback
        // choice; one remaining interface with any address entry is enough.
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack) != loopback) {
            continue;
        }
        if (!interface.addressEntries().isEmpty()) {
            return true;
        }
    }
    return false;
}

NetworkState::Link NetworkState::currentLink() {
    if (replacement()) {
        return replacement()();
    }
    QNetworkInformation* info = manager();
    if (!info || info->reachability() == QNetworkInformation::Reachability::Unknown) {
        return linkFromInterfaces();
    }
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected) {
        return Link::None;
    }
    // Wi-Fi, Ethernet and Unknown fall through to LocalNetwork; only cellular and Bluetooth count
    // as OtherNetwork.
    switch (info->transportMedium()) {
        case QNetworkInformation::TransportMedium::Cellular:
        case QNetworkInformation::TransportMedium::Bluetooth:
            return Link::OtherNetwork;
        case QNetworkInformation::TransportMedium::WiFi:
        case QNetworkInformation::TransportMedium::Ethernet:
        case QNetworkInformation::TransportMedium::Unknown:
            break;
    }
    return Link::LocalNetwork;
}

QString NetworkState::backendName() {
    QNetworkInformation* info = manager();
    return info ? info->backendName() : QString();
}

void NetworkState::setCheck(Check check) {
    replacement() = std::move(check);
}

}  // namespace platform
