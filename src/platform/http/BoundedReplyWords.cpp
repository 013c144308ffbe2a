// BoundedReply's words for a failure: each outcome and its cause in a few plain words, naming
// neither the address nor the answer, and the bound that was passed by its own name.
#include "platform/http/BoundedReply.h"

#include <algorithm>

namespace platform {

// Words keyed on m_error alone; `peer` is "proxy" or "server" as errorText() chose it. The two
// name-lookup errors name their own side whatever `peer` says. ProtocolUnknownError gets the same
// words as Cause::NotHttp. Any other error, UnknownNetworkError among them, is only "the transfer
// failed".
QString BoundedReply::networkWords(const QString& peer) const {
    switch (m_error) {
        case QNetworkReply::HostNotFoundError:
            return QStringLiteral("the server's name could not be looked up");
        case QNetworkReply::ProxyNotFoundError:
            return QStringLiteral("the proxy's name could not be looked up");
        case QNetworkReply::ConnectionRefusedError:
            return QStringLiteral("the %1 could not be connected to").arg(peer);
        case QNetworkReply::TimeoutError:
            return QStringLiteral("no connection to the %1 within the time allowed").arg(peer);
        case QNetworkReply::SslHandshakeFailedError:
            return QStringLiteral("no secure connection could be made with the %1").arg(peer);
        case QNetworkReply::RemoteHostClosedError:
            return QStringLiteral("the %1 closed the connection before the answer ended").arg(peer);
        case QNetworkReply::ProtocolFailure:
            return QStringLiteral("the %1's answer does not follow HTTP").arg(peer);
        case QNetworkReply::ProtocolUnknownError:
            return QStringLiteral("not an http(s) address with a host");
        default:
            return QStringLiteral("the transfer failed");
    }
}

// The outcome is looked at first: Running, Complete, TooLate and CutShort are worded by it alone,
// whatever m_cause holds. TooLarge, Unreachable and Broken fall through to the cause, and a
// Network or None cause to networkWords(). For example, Unreachable with ProxyRefused and a proxy
// status of 502 on an http address gives "the proxy refused the request (status 502)".
QString BoundedReply::errorText() const {
    // Who failed to answer: the proxy when the request went through one and nothing came from
    // beyond it.
    const QString peer = proxyInTheWay() ? QStringLiteral("proxy") : QStringLiteral("server");
    switch (m_outcome) {
        case Outcome::Running:
            return QStringLiteral("the answer has not ended");
        case Outcome::Complete:
            // Complete is not success by itself: a 404 gives "the server answered with status
            // 404", and only a 2xx gives the empty text.
            return isSuccess() ? QString()
                               : QStringLiteral("the server answered with status %1").arg(status());
        case Outcome::TooLate:
            // Tells the deadline allowed, not the time that passed.
            return QStringLiteral("no whole answer within %1 ms").arg(m_limits.deadline.count());
        case Outcome::CutShort:
            return QStringLiteral("the answer was cut off before the length it announced");
        case Outcome::TooLarge:
        case Outcome::Unreachable:
        case Outcome::Broken:
            break;
    }
    switch (m_cause) {
        case Cause::BodyCap:
            return QStringLiteral("the answer's body is larger than %1 bytes")
                .arg(m_limits.maxBytes);
        case Cause::HeadBound:
            return QStringLiteral("the answer's head is larger than %1 bytes").arg(kMaxHeadBytes);
        case Cause::FramingBound:
            return QStringLiteral(
                "the answer's chunk framing (sizes, extensions, trailers) is larger than its "
                "bound");
        case Cause::ChunkFraming:
            return QStringLiteral("the answer's chunk framing is broken");
        case Cause::Limits:
            return QStringLiteral("the reader's limits are not valid");
        case Cause::NotHttp:
            return QStringLiteral("not an http(s) address with a host");
        case Cause::NoLibrary:
            return QStringLiteral("the transfer library cannot be used");
        case Cause::ThreadEnded:
            return QStringLiteral("the thread that made the request has ended");
        case Cause::BodyUnreadable:
            return QStringLiteral("the request's body could not be read whole from its start");
        // The silence words use the request's transfer time-out, not a Limits field. A status of 0
        // means no final head came, so the peer is named; after a head, the answer is said to have
        // stopped.
        case Cause::Silence:
            return m_status == 0 ? QStringLiteral("the %1 said nothing for %2 ms")
                                       .arg(peer)
                                       .arg(m_request.transferTimeout())
                                 : QStringLiteral("the answer stopped for %1 ms before its end")
                                       .arg(m_request.transferTimeout());
        case Cause::TooManyRedirects:
            // The same bound headEnded() checks: the smaller of kMaxRedirects and the request's
            // own, so a request allowing 3 reads "more redirects than the 3 allowed".
            return QStringLiteral("more redirects than the %1 allowed")
                .arg(std::min(kMaxRedirects, m_request.maximumRedirectsAllowed()));
        case Cause::RedirectNotHttp:
            return QStringLiteral("a redirect to an address that is not http(s)");
        case Cause::InsecureRedirect:
            return QStringLiteral("a redirect from https to plain http, refused");
        case Cause::ProxyRefused:
            // A 407 is worded the same whether it answered a tunnel or a plain request.
            if (m_proxyStatus == 407) {
                return QStringLiteral("the proxy asks for credentials (status 407)");
            }
            // Over https the proxy was asked for a tunnel; over plain http, for the request.
            return m_url.scheme().toLower() == QLatin1String("https")
                       ? QStringLiteral("the proxy refused the connection (status %1)")
                             .arg(m_proxyStatus)
                       : QStringLiteral("the proxy refused the request (status %1)")
                             .arg(m_proxyStatus);
        // Both leave the switch for networkWords().
        case Cause::Network:
        case Cause::None:
            break;
    }
    return networkWords(peer);
}

QString BoundedReply::networkErrorString() const {
    // The network layer's own words win when any were kept; otherwise this object's words stand
    // in.
    return m_errorWords.isEmpty() ? errorText() : m_errorWords;
}

}  // namespace platform
