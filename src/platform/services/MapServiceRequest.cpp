/*
 * Builds requests to the map's services, each naming the app in its User-Agent and carrying a
 * timeout.
 */
#include "platform/services/MapServiceRequest.h"

#include "platform/services/BuildSetting.h"

namespace platform {

QString mapServiceUserAgent() {
    return BuildSetting::value("PELMORA_USER_AGENT", PELMORA_USER_AGENT);
}

QNetworkRequest mapServiceRequest(const QUrl& url, std::chrono::milliseconds timeout) {
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, mapServiceUserAgent());
    // The transfer timeout ends the request after that long without data moving, not after a total
    // time.
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    return request;
}

}  // namespace platform
