// A resource-pack server on 127.0.0.1 for tests and for trying the download screens by hand. It
// answers the pack-list and resource-list requests (paged, filtered by type and pack) from the
// catalogue it is given, and serves each resource's file and icon with a Content-Length. Tests can
// replace the answer of any path (status, body, no Content-Length, a body longer than announced)
// and read which requests came. cpp-httplib serves on its own threads (LoopbackHttpServer): start
// returns once it listens and stop works at any moment. Every other method is safe from any
// thread. The server stops when destroyed.
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

#include "LoopbackHttpServer.h"

class FakeResourceServer {
public:
    struct Resource {
        QString resId;
        QString restype;
        QString filetype;  // "ZIP" for a pack
        QByteArray body;
        QByteArray icon;
        int rate = 0;
        // When set, the answer gives this download address instead of the served file's.
        QString dlUrl;
    };
    struct Pack {
        QString batchId;
        QString batchName;
        QString restype;
        QString releaseDate;
        QJsonValue version{3};
        QByteArray icon;  // empty: the answer's "iconUrl" is null
        QList<Resource> resources;
        // When set, fills in the pictures and files of the pack (its icon, and its resources'
        // icons and bodies) the first time one of them is asked for, so that a large catalogue
        // costs nothing until it is browsed. The lists need none of them.
        std::function<void(Pack&)> drawPictures;
    };
    // A replaced answer.
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        // Sent chunked, without a Content-Length.
        bool withoutLength = false;
        // When not negative: a body of this many zero bytes, streamed with its Content-Length.
        qint64 streamedZeros = -1;
        // When above 0: the streamed body goes out one byte, then a pause of this long, at a
        // time, like a server that trickles.
        int trickleIntervalMs = 0;

        static Answer withBody(const QByteArray& body, int status = 200) {
            Answer answer;
            answer.status = status;
            answer.body = body;
            return answer;
        }
        static Answer withoutContentLength(const QByteArray& body) {
            Answer answer = withBody(body);
            answer.withoutLength = true;
            return answer;
        }
        static Answer zeros(qint64 length) {
            Answer answer;
            answer.streamedZeros = length;
            return answer;
        }
        static Answer trickled(qint64 length, int intervalMs) {
            Answer answer = zeros(length);
            answer.trickleIntervalMs = intervalMs;
            return answer;
        }
    };

    static constexpr int kDefaultPort = 8170;

    FakeResourceServer();
    ~FakeResourceServer();
    FakeResourceServer(const FakeResourceServer&) = delete;
    FakeResourceServer& operator=(const FakeResourceServer&) = delete;

    // Listens on 127.0.0.1:port (0: any free port), returning once it does; false when it
    // cannot. One start per server.
    [[nodiscard]] bool start(int port = 0);
    void stop();
    // "http://127.0.0.1:<port>".
    QString baseUrl() const;

    void addPack(const Pack& pack);
    // Where a resource's file and icon are served.
    QString fileUrl(const Resource& resource) const;
    QString iconUrl(const QString& id) const;
    // Replaces what `path` (without query) answers.
    void setAnswer(const QString& path, const Answer& answer);

    // Every request received, as its target (path and query as sent), in order.
    QStringList requests() const;
    int hits(const QString& path) const;

private:
    void route();
    // `path` is the resource's icon or file.
    bool servesPath(const Resource& resource, const QString& path) const;
    QByteArray packListJson(const QMap<QString, QString>& query) const;
    QByteArray resourceListJson(const QMap<QString, QString>& query) const;

    mutable std::mutex m_lock;
    QList<Pack> m_packs;
    QMap<QString, Answer> m_answers;
    QStringList m_requests;
    // Last, so it stops before the catalogue its handlers read goes.
    LoopbackHttpServer m_http;
};
