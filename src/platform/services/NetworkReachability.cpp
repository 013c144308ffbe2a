#include "platform/services/NetworkReachability.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>

#include <future>
#include <memory>

#include "platform/core/Worker.h"
#include "platform/services/NetworkState.h"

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

// Looks the name up on a worker, so a slow resolver holds the caller back no longer than
// kResolveTimeout; a late answer is dropped. (A lookup cannot be interrupted: at quit the
// application waits for it, as long as the resolver's own time-outs.)
bool resolves(const QString& host) {
    if (!QHostAddress(host).isNull()) {
        return true;
    }
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> resolved = answer->get_future();
    Worker::start(nullptr, [host, answer](WorkerToken&) {
        const QHostInfo info = QHostInfo::fromName(host);
        answer->set_value(info.error() == QHostInfo::NoError && !info.addresses().isEmpty());
    });
    return resolved.wait_for(NetworkReachability::kResolveTimeout) == std::future_status::ready &&
           resolved.get();
}

}  // namespace

NetworkReachability::Status NetworkReachability::currentReachabilityStatus(
    const QString& hostOrUrl) {
    const QString host = hostOf(hostOrUrl);
    if (host.isEmpty()) {
        return Status::NotReachable;
    }
    if (isLoopbackHost(host)) {
        return NetworkState::hasRunningInterface(true) ? Status::ReachableViaWiFi
                                                       : Status::NotReachable;
    }
    return NetworkState::isConnected() && resolves(host) ? Status::ReachableViaWiFi
                                                         : Status::NotReachable;
}

}  // namespace platform
