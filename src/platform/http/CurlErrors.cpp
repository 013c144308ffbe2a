/*
 * Turns a libcurl result code into the QNetworkReply error that networkWords() words a failure by.
 * Several codes share one error, and any code not listed becomes UnknownNetworkError, the plain
 * "transfer failed".
 */
#include "platform/http/CurlErrors.h"

#include <curl/curl.h>

namespace platform {

QNetworkReply::NetworkError networkErrorOf(int curlCode) {
    switch (CURLcode(curlCode)) {
        case CURLE_OK:
            return QNetworkReply::NoError;
        case CURLE_COULDNT_RESOLVE_HOST:
            return QNetworkReply::HostNotFoundError;
        case CURLE_COULDNT_RESOLVE_PROXY:
            return QNetworkReply::ProxyNotFoundError;
        case CURLE_COULDNT_CONNECT:
            return QNetworkReply::ConnectionRefusedError;
        case CURLE_OPERATION_TIMEDOUT:
            return QNetworkReply::TimeoutError;
        // Worded by networkWords() as not an http(s) address with a host.
        case CURLE_URL_MALFORMAT:
            return QNetworkReply::ProtocolUnknownError;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return QNetworkReply::SslHandshakeFailedError;
        // Nothing received, a failed send or receive and a short body all count as the peer
        // closing the connection early.
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return QNetworkReply::RemoteHostClosedError;
        // Addresses are checked before libcurl sees them, so libcurl's "unsupported protocol" is
        // an answer that is no HTTP (an HTTP/0.9 reply).
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return QNetworkReply::ProtocolFailure;
        default:
            return QNetworkReply::UnknownNetworkError;
    }
}

}  // namespace platform
