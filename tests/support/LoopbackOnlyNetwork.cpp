/*
 * Installs an application-wide proxy factory that sends loopback requests directly. Any other host
 * fails the test, and that request is routed to port 1 on 127.0.0.1.
 */
#include "support/LoopbackOnlyNetwork.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

class LoopbackOnlyProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        const QString host = query.peerHostName();
        const QHostAddress address(host);
        // A host counts as loopback only when it is "localhost" in any case or parses as a
        // loopback address; other names that happen to resolve to loopback do not count.
        const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                              (!address.isNull() && address.isLoopback());
        // Queries with no host name also go directly.
        if (loopback || host.isEmpty()) {
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        }
        ADD_FAILURE() << "a request left the machine for host " << host.toStdString();
        // A proxy on a closed local port: the request fails here.
        return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)};
    }
};

}  // namespace

void installLoopbackOnlyNetwork() {
    // Qt takes ownership of the factory.
    QNetworkProxyFactory::setApplicationProxyFactory(new LoopbackOnlyProxyFactory);
}

}  // namespace testsupport
