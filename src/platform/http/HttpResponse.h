// One answer of the embedded HTTP server, in the server's three kinds: data (bytes with status
// 200), a file (its bytes with status 200; 404 when it cannot be read) and a redirect (302 with a
// Location header), plus "none" (404 with an empty body) and bare status answers. A plain value.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace platform {

struct HttpResponse {
    enum class Kind { None, Data, File, Redirect, Status };

    Kind kind = Kind::None;
    int status = 404;
    QByteArray data;
    QString filePath;
    QByteArray location;
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;

    static HttpResponse none() { return {}; }
    static HttpResponse withData(QByteArray bytes, QByteArray type = "text/html; charset=utf-8") {
        HttpResponse response;
        response.kind = Kind::Data;
        response.status = 200;
        response.data = std::move(bytes);
        response.contentType = std::move(type);
        return response;
    }
    static HttpResponse withFile(QString path) {
        HttpResponse response;
        response.kind = Kind::File;
        response.status = 200;
        response.filePath = std::move(path);
        return response;
    }
    static HttpResponse redirect(QByteArray target) {
        HttpResponse response;
        response.kind = Kind::Redirect;
        response.status = 302;
        response.location = std::move(target);
        return response;
    }
    static HttpResponse withStatus(int status) {
        HttpResponse response;
        response.kind = Kind::Status;
        response.status = status;
        return response;
    }

    // "Not Found" for 404, and so on; "Unknown" for a status it does not know.
    static QByteArray reasonPhrase(int status);
    // A MIME type from a file name's extension; "application/octet-stream" when unknown.
    static QByteArray contentTypeForPath(const QString& path);
};

}  // namespace platform
