/*
 * Holds the two lookup tables of HttpResponse: status codes to reason phrases, and file extensions
 * to MIME types.
 */
#include "platform/http/HttpResponse.h"

#include <QFileInfo>

namespace platform {

// Covers exactly the statuses listed here; any other, such as 201 or 301, reads "Unknown".
QByteArray HttpResponse::reasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 413:
            return "Payload Too Large";
        case 415:
            return "Unsupported Media Type";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        case 507:
            return "Insufficient Storage";
        default:
            return "Unknown";
    }
}

// Uses the text after the last dot, lower-cased: "Photo.JPG" gives image/jpeg, and "a.tar.gz" has
// the suffix "gz" and so falls to octet-stream, as does a name without a dot.
QByteArray HttpResponse::contentTypeForPath(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm")) {
        return "text/html; charset=utf-8";
    }
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
        return "image/jpeg";
    }
    if (suffix == QLatin1String("png")) {
        return "image/png";
    }
    if (suffix == QLatin1String("gif")) {
        return "image/gif";
    }
    if (suffix == QLatin1String("css")) {
        return "text/css; charset=utf-8";
    }
    if (suffix == QLatin1String("js")) {
        return "text/javascript; charset=utf-8";
    }
    if (suffix == QLatin1String("xml") || suffix == QLatin1String("rss")) {
        return "application/xml; charset=utf-8";
    }
    // The text types name utf-8 as their charset; the image types carry none.
    if (suffix == QLatin1String("txt")) {
        return "text/plain; charset=utf-8";
    }
    return "application/octet-stream";
}

}  // namespace platform
