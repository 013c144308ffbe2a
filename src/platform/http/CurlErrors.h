// The network error a libcurl result code stands for, as the bounded reader reports it.
#pragma once

#include <QNetworkReply>

namespace platform {

[[nodiscard]] QNetworkReply::NetworkError networkErrorOf(int curlCode);

}  // namespace platform
