#include "platform/http/ProxyRule.h"

#include <QHostAddress>
#include <QHostInfo>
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

// The host as it is compared: lower case, without brackets or a final dot.
QString plainHost(const QString& host) {
    QString name = host.toLower();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) {
        name = name.mid(1, name.size() - 2);
    }
    if (name.endsWith(QLatin1Char('.'))) {
        name.chop(1);
    }
    return name;
}

// ::ffff:a.b.c.d is the IPv4 address it carries.
QHostAddress unmapped(const QHostAddress& address) {
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return address.protocol() == QAbstractSocket::IPv6Protocol && mapped ? QHostAddress(v4)
                                                                         : address;
}

// Names that reach this machine whatever the network.
bool isThisMachinesName(const QString& name) {
    static const char* const kNames[] = {"localhost", "localhost.localdomain", "ip6-localhost",
                                         "ip6-loopback"};
    for (const char* known : kNames) {
        if (name == QLatin1String(known)) {
            return true;
        }
    }
    if (name.endsWith(QLatin1String(".localhost"))) {
        return true;
    }
    const QString own = plainHost(QHostInfo::localHostName());
    return !own.isEmpty() && name == own;
}

}  // namespace

bool ProxyRule::isLocal(const QString& host) {
    const QString name = plainHost(host);
    if (isThisMachinesName(name)) {
        return true;
    }
    QHostAddress address;
    if (!address.setAddress(name)) {
        // Multicast DNS names (".local") and names of one label are the local network's own: no
        // proxy on the internet's side could look them up. Any other name is looked up there.
        return name.endsWith(QLatin1String(".local")) || !name.contains(QLatin1Char('.'));
    }
    address = unmapped(address);
    static const std::pair<QHostAddress, int> kLocalNetworks[] = {
        {QHostAddress(QStringLiteral("127.0.0.0")), 8},
        {QHostAddress(QStringLiteral("0.0.0.0")), 8},
        {QHostAddress(QStringLiteral("10.0.0.0")), 8},
        {QHostAddress(QStringLiteral("172.16.0.0")), 12},
        {QHostAddress(QStringLiteral("192.168.0.0")), 16},
        {QHostAddress(QStringLiteral("169.254.0.0")), 16},
        {QHostAddress(QStringLiteral("::1")), 128},
        {QHostAddress(QStringLiteral("::")), 128},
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

bool ProxyRule::isException(const QString& host, const QByteArray& exceptions) {
    const QString name = plainHost(host);
    QHostAddress address;
    const bool isAddress = address.setAddress(name);
    address = unmapped(address);
    // Separated by commas or white space, as curl reads the list.
    const QList<QByteArray> entries = exceptions.simplified().replace(' ', ',').split(',');
    for (const QByteArray& entry : entries) {
        QString pattern = plainHost(QString::fromLatin1(entry.trimmed()));
        if (pattern == QLatin1String("*")) {
            return true;
        }
        if (pattern.startsWith(QLatin1Char('.'))) {
            pattern.remove(0, 1);
        }
        if (pattern.isEmpty()) {
            continue;
        }
        if (isAddress) {
            const auto subnet = QHostAddress::parseSubnet(pattern);
            if (pattern.contains(QLatin1Char('/'))
                    ? subnet.second >= 0 && address.isInSubnet(subnet)
                    : unmapped(QHostAddress(pattern)) == address) {
                return true;
            }
        } else if (name == pattern || name.endsWith(QLatin1Char('.') + pattern)) {
            return true;
        }
    }
    return false;
}

QByteArray ProxyRule::proxyFor(const QUrl& url) {
    if (isLocal(url.host()) || isException(url.host(), firstSet({"no_proxy", "NO_PROXY"}))) {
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

bool ProxyRule::speaksHttp(const QByteArray& proxy) {
    if (proxy.isEmpty()) {
        return false;
    }
    const qsizetype schemeEnd = proxy.indexOf("://");
    // Without a scheme libcurl takes an HTTP proxy.
    const QByteArray scheme = schemeEnd < 0 ? QByteArray("http") : proxy.left(schemeEnd).toLower();
    return scheme == "http" || scheme == "https";
}

}  // namespace platform
