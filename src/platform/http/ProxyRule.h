// ProxyRule: which proxy, if any, a request to an address goes through. The desktop's own rule:
// the environment's http_proxy / https_proxy / ALL_PROXY (and NO_PROXY's exceptions) for hosts on
// the internet, as other desktop programs read them, and never for this machine or the local
// network, whatever the environment says: "localhost" and loopback (127/8, ::1), link-local
// (169.254/16, fe80::/10) and private (10/8, 172.16/12, 192.168/16, fc00::/7) addresses go direct.
// Every request the bounded reader sends is given its proxy here, so libcurl decides nothing.
#pragma once

#include <QByteArray>

class QString;
class QUrl;

namespace platform {

class ProxyRule {
public:
    ProxyRule() = delete;

    // The proxy for `url` as libcurl takes it ("http://host:port"), empty to go direct.
    [[nodiscard]] static QByteArray proxyFor(const QUrl& url);
    // The environment's exceptions (NO_PROXY), for libcurl to match the host against.
    [[nodiscard]] static QByteArray exceptions();
    // Whether the host is this machine or on the local network, by name ("localhost") or address.
    [[nodiscard]] static bool isLocal(const QString& host);
};

}  // namespace platform
