/*
 * Accepts only a valid, absolute URL with a non-empty host and an http or https scheme in any
 * letter case.
 */
#include "platform/http/HttpAddress.h"

#include <QUrl>

namespace platform {

bool isHttpAddress(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isHttpAddress(const QString& text) {
    return isHttpAddress(QUrl(text, QUrl::StrictMode));
}

}  // namespace platform
