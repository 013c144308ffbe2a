// Requests to the map's online services (tiles and place names). The public servers' usage
// policies ask every client to name itself in its User-Agent; the answers are plain public data,
// read by BoundedReply (which keeps no cookies and never follows https to http), and each request
// gives up after `timeout` of silence.
#pragma once

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <chrono>

namespace platform {

// "Pelmora/<version> (...)", a build setting.
[[nodiscard]] QString mapServiceUserAgent();
[[nodiscard]] QNetworkRequest mapServiceRequest(const QUrl& url, std::chrono::milliseconds timeout);

}  // namespace platform
