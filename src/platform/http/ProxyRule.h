// ProxyRule: which proxy, if any, a request to an address goes through. The desktop's own rule:
// the environment's http_proxy / https_proxy / ALL_PROXY for hosts on the internet, except those
// NO_PROXY names, as other desktop programs read them, and never for this machine or the local
// network, whatever the environment says: this machine's names ("localhost", its host name),
// the local network's names (multicast DNS ".local" names, names of one label such as "nas"),
// loopback (127/8, ::1), "this network" (0/8, ::), link-local (169.254/16, fe80::/10) and private
// (10/8, 172.16/12, 192.168/16, fc00::/7) addresses go direct. Every request the bounded reader
// sends is given its proxy here, so libcurl decides nothing, NO_PROXY included.
#pragma once

#include <QByteArray>

class QString;
class QUrl;

namespace platform {

class ProxyRule {
public:
    ProxyRule() = delete;

    // The proxy for `url` as libcurl takes it ("http://host:port", "socks5h://host:port"), empty
    // to go direct.
    [[nodiscard]] static QByteArray proxyFor(const QUrl& url);
    // Whether `proxy` (as proxyFor names it) speaks HTTP to its clients, so that it answers a
    // plain http request in the server's place and a tunnel's request with a head of its own; a
    // SOCKS proxy does neither.
    [[nodiscard]] static bool speaksHttp(const QByteArray& proxy);
    // Whether the host is this machine or on the local network, by name ("localhost",
    // "printer.local", "nas") or address.
    [[nodiscard]] static bool isLocal(const QString& host);
    // Whether NO_PROXY's list (`exceptions`, names, ".suffixes", addresses, address/bits or "*")
    // names the host.
    [[nodiscard]] static bool isException(const QString& host, const QByteArray& exceptions);
};

}  // namespace platform
