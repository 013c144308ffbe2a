#include "platform/services/NetworkReachability.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUrl>

namespace platform {
namespace {

QString hostOf(const QString& hostOrUrl) {
    const QUrl url(hostOrUrl, QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty()) {
        return url.host();
    }
    return hostOrUrl.trimmed();
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool hasRunningInterface(bool loopback) {
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        const auto flags = interface.flags();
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

}  // namespace

NetworkReachability::Status NetworkReachability::currentReachabilityStatus(
    const QString& hostOrUrl) {
    const QString host = hostOf(hostOrUrl);
    if (host.isEmpty()) {
        return Status::NotReachable;
    }
    return hasRunningInterface(isLoopbackHost(host)) ? Status::ReachableViaWiFi
                                                     : Status::NotReachable;
}

}  // namespace platform
