// One GET of a small JSON answer from the maker's servers, shared by the notices, the rating
// prompt's neighbours and the recommendation check. get() runs on the main event loop and calls
// back there; getBlocking() is for workers and waits on the calling thread.
//
// Answers are outside input, read through a BoundedReply: an answer larger than kMaxAnswerBytes
// fails as its bytes arrive (or at a head announcing more), a request still running after
// kTimeoutMs fails however its bytes come, and a status other than 2xx is a failure. decodeObject
// turns the bytes (UTF-8 JSON) into an object, or nothing when they are not one.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

namespace platform {
class WorkerToken;
}

class MakerServerRequest {
public:
    static constexpr qint64 kMaxAnswerBytes = 256 * 1024;
    // The phone's default request time-out.
    static constexpr int kTimeoutMs = 60000;

    using Completion = std::function<void(std::optional<QByteArray> answer)>;

    MakerServerRequest() = delete;

    // Calls `done` once on the main thread, with the answer or nothing on failure; not at all
    // when `context` died first.
    static void get(const QUrl& url, QObject* context, Completion done);
    // Waits for the answer on the calling thread (a worker); nothing on failure or cancel.
    [[nodiscard]] static std::optional<QByteArray> getBlocking(const QUrl& url,
                                                               const platform::WorkerToken& token);

    [[nodiscard]] static std::optional<QJsonObject> decodeObject(const QByteArray& answer);

    // "<base>?name=value&..." ("&" when the base already has a query), each value
    // percent-encoded, and the result parsed strictly; an invalid URL when the base is not one.
    [[nodiscard]] static QUrl appendQuery(const QString& base,
                                          const QList<std::pair<QString, QString>>& items);
};
