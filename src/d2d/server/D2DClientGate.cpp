/*
 * Carries out the gate's checks: refusalOf weighs each request head against the shared
 * authenticator and reports outcomes to the shared limiter, and release hands the connection's
 * place back to the limiter, from the destructor if nothing did so sooner.
 */
#include "d2d/server/D2DClientGate.h"

#include "platform/http/AddressLimiter.h"
#include "platform/http/DigestAuthenticator.h"
#include "platform/http/HttpRequestReader.h"

using platform::DigestAuthenticator;
using platform::HttpResponse;

D2DClientGate::D2DClientGate(std::shared_ptr<platform::AddressLimiter> clients,
                             const DigestAuthenticator& authenticator, QHostAddress address)
    : m_clients(std::move(clients)),
      m_authenticator(authenticator),
      m_address(std::move(address)) {}

D2DClientGate::~D2DClientGate() {
    release();
}

void D2DClientGate::release() {
    // The flag keeps closed() to one call per gate. It passes along whether a request of this
    // connection showed the credential.
    if (!m_released) {
        m_released = true;
        m_clients->closed(m_address, m_authenticated);
    }
}

std::optional<HttpResponse> D2DClientGate::refusalOf(const platform::HttpRequestHead& head) {
    // A connection that already showed the credential skips the lockout, so guesses from its
    // address do not cut off its later requests.
    if (!m_authenticated) {
        // Checking would tell a guesser whether he was right.
        if (const auto left = m_clients->lockoutLeft(m_address); left.count() > 0) {
            HttpResponse response = HttpResponse::withStatus(429);
            response.extraHeaders.append({"Retry-After", QByteArray::number(left.count())});
            return response;
        }
    }
    using Verdict = DigestAuthenticator::Verdict;
    const Verdict verdict =
        m_authenticator.check(head.header("Authorization"), head.method, head.target);
    if (verdict == Verdict::Accepted) {
        // The limiter hears of the credential once per connection, on its first accepted request.
        if (!m_authenticated) {
            m_authenticated = true;
            m_clients->authenticated(m_address);
        }
        return std::nullopt;
    }
    // Only a Refused verdict counts toward the lockout; any other verdict that is not Accepted is
    // answered 401 with nothing counted.
    if (verdict == Verdict::Refused) {
        m_clients->countFailure(m_address);
    }
    HttpResponse response = HttpResponse::withStatus(401);
    // A Stale verdict is passed on to challenges(); each challenge becomes its own
    // WWW-Authenticate header.
    for (const QByteArray& challenge : m_authenticator.challenges(verdict == Verdict::Stale)) {
        response.extraHeaders.append({"WWW-Authenticate", challenge});
    }
    return response;
}
