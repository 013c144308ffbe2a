#include "platform/http/ProxyRule.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace platform {

namespace {

// The first of the variables that is set; the lower-case spelling first, as curl and wget read.
QByteArray firstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (QByteArray value = qgetenv(name).trimmed(); !value.isEmpty()) {
            return value;
        }
    }
    return {};
}

}  // namespace

bool ProxyRule::isLocal(const QString& host) {
    QString name = host.toLower();
    if (name.endsWith(QLatin1Char('.'))) {
        name.chop(1);
    }
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost"))) {
        return true;
    }
    QHostAddress address;
    if (!address.setAddress(name)) {
        return false;  // a name: looked up on the internet's side of the proxy
    }
    if (bool mapped = false; address.protocol() == QAbstractSocket::IPv6Protocol) {
        // ::ffff:a.b.c.d is the IPv4 address it carries.
        const quint32 v4 = address.toIPv4Address(&mapped);
        if (mapped) {
            address = QHostAddress(v4);
        }
    }
    static const std::pair<QHostAddress, int> kLocalNetworks[] = {
        {QHostAddress(QStringLiteral("127.0.0.0")), 8},
        {QHostAddress(QStringLiteral("10.0.0.0")), 8},
        {QHostAddress(QStringLiteral("172.16.0.0")), 12},
        {QHostAddress(QStringLiteral("192.168.0.0")), 16},
        {QHostAddress(QStringLiteral("169.254.0.0")), 16},
        {QHostAddress(QStringLiteral("::1")), 128},
        {QHostAddress(QStringLiteral("fe80::")), 10},
        {QHostAddress(QStringLiteral("fc00::")), 7},
    };
    for (const auto& [network, length] : kLocalNetworks) {
        if (address.isInSubnet(network, length)) {
            return true;
        }
    }
    return false;
}

QByteArray ProxyRule::proxyFor(const QUrl& url) {
    if (isLocal(url.host())) {
        return {};
    }
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // HTTP_PROXY in capitals is left out as curl leaves it: a web server's scripts get a request's
    // "Proxy:" header under that name.
    QByteArray proxy = secure ? firstSet({"https_proxy", "HTTPS_PROXY"}) : firstSet({"http_proxy"});
    if (proxy.isEmpty()) {
        proxy = firstSet({"all_proxy", "ALL_PROXY"});
    }
    return proxy;
}

QByteArray ProxyRule::exceptions() {
    return firstSet({"no_proxy", "NO_PROXY"});
}

}  // namespace platform
