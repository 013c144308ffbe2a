// One admitted client connection's standing with the server: it checks the web-album credential
// of each of the connection's requests, refuses requests unchecked while the client's address is
// locked out for guessing (unless this connection has shown the credential before), counts the
// address's failures, and counts the connection closed when it goes (it left its place before), or
// sooner, once it only lingers for its client's last bytes.
// Lives on the connection's thread; the limiter and the authenticator it shares are thread-safe.
#pragma once

#include <QHostAddress>

#include <memory>
#include <optional>

#include "platform/http/HttpResponse.h"

namespace platform {
class AddressLimiter;
class DigestAuthenticator;
struct HttpRequestHead;
}  // namespace platform

class D2DClientGate {
public:
    // `address` was admitted by `clients`; `authenticator` outlives the gate.
    D2DClientGate(std::shared_ptr<platform::AddressLimiter> clients,
                  const platform::DigestAuthenticator& authenticator, QHostAddress address);
    ~D2DClientGate();
    D2DClientGate(const D2DClientGate&) = delete;
    D2DClientGate& operator=(const D2DClientGate&) = delete;

    // std::nullopt when the request may go on; else the answer that refuses it (401 with the
    // challenges, 429 with Retry-After while the address is locked out).
    [[nodiscard]] std::optional<platform::HttpResponse> refusalOf(
        const platform::HttpRequestHead& head);
    // The connection no longer counts among those being closed: it only lingers, and its worker
    // bounds those. Once; the gate does it as it goes otherwise.
    void release();

private:
    std::shared_ptr<platform::AddressLimiter> m_clients;
    const platform::DigestAuthenticator& m_authenticator;
    QHostAddress m_address;
    bool m_authenticated = false;  // a request of this connection showed the credential
    bool m_released = false;
};
