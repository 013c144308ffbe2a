/*
 * Fetches small answers from the maker's servers in two ways that share one request setup, one
 * pair of limits and one way of reading the outcome. get() starts a BoundedReply owned by the
 * application object and calls back from its finished signal. getBlocking() owns its reply and
 * runs a local event loop until the reply finishes or the worker is cancelled. Both pass the
 * finished reply through finishedAnswer, which yields the body on success and logs every failure
 * except a missing network. decodeObject and appendQuery are stateless helpers for the callers'
 * JSON answers and query strings.
 */
#include "shell/notices/MakerServerRequest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QTimer>
#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Worker.h"
#include "platform/http/BoundedReply.h"
#include "platform/http/HttpAddress.h"

namespace {

// The transfer time-out aborts a request whose bytes stop arriving for kTimeoutMs; the
// whole-request cap is set separately in limits().
QNetworkRequest requestFor(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(MakerServerRequest::kTimeoutMs);
    return request;
}

// Only these four errors count as "no network"; any other error, such as an SSL failure, is logged
// by finishedAnswer.
bool isUnreachable(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::UnknownNetworkError:
            return true;
        default:
            return false;
    }
}

// A size cap of 256 KiB and a whole-request time cap equal to the transfer time-out.
platform::BoundedReply::Limits limits() {
    return {MakerServerRequest::kMaxAnswerBytes,
            std::chrono::milliseconds(MakerServerRequest::kTimeoutMs)};
}

// Silence needs both conditions: an Unreachable outcome and one of isUnreachable's four errors;
// any other failed outcome is logged. The address is logged without its query, so the parameters
// appended by appendQuery stay out of the log.
std::optional<QByteArray> finishedAnswer(const platform::BoundedReply& answer, const QUrl& url) {
    if (answer.isSuccess()) {
        return answer.body();
    }
    // A device without a network is no fault: the notices simply wait for the next start.
    if (answer.outcome() != platform::BoundedReply::Outcome::Unreachable ||
        !isUnreachable(answer.networkError())) {
        platform::log(QStringLiteral("Error: %1 did not answer: %2")
                          .arg(url.toString(QUrl::RemoveQuery), answer.errorText()));
    }
    return std::nullopt;
}

}  // namespace

void MakerServerRequest::get(const QUrl& url, QObject* context, Completion done) {
    // A non-http address never reaches the network, but the failure still arrives through a
    // zero-delay timer. So `done` never runs before get() returns, the same as on the network
    // path, and it does not run at all once `context` is gone.
    if (!platform::isHttpAddress(url)) {
        platform::log(
            QStringLiteral("Error: not a server address: %1").arg(url.toString(QUrl::RemoveQuery)));
        const QPointer<QObject> guard = context;
        QTimer::singleShot(0, QCoreApplication::instance(), [guard, done] {
            if (guard) {
                done(std::nullopt);
            }
        });
        return;
    }
    // Lives no longer than the application object.
    auto* answer =
        platform::BoundedReply::get(requestFor(url), limits(), QCoreApplication::instance());
    // The guard is a QPointer, so a context deleted while the request runs turns the callback into
    // a no-op, while the reply still deletes itself.
    const QPointer<QObject> guard = context;
    QObject::connect(answer, &platform::BoundedReply::finished, answer, [answer, url, guard, done] {
        // deleteLater waits until control returns to the event loop, so reading *answer on the
        // next lines is still valid.
        answer->deleteLater();
        const std::optional<QByteArray> body = finishedAnswer(*answer, url);
        if (guard) {
            done(body);
        }
    });
}

std::optional<QByteArray> MakerServerRequest::getBlocking(const QUrl& url,
                                                          const platform::WorkerToken& token) {
    // Unlike get(), a refused address is not logged here.
    if (!platform::isHttpAddress(url)) {
        return std::nullopt;
    }
    // The reply has no parent; the unique_ptr deletes it on every return path.
    QEventLoop loop;
    const std::unique_ptr<platform::BoundedReply> answer(
        platform::BoundedReply::get(requestFor(url), limits()));
    QObject::connect(answer.get(), &platform::BoundedReply::finished, &loop, &QEventLoop::quit);
    // Cancelling the worker ends this loop at once, also when the cancel came before it ran.
    if (!answer->isFinished()) {
        loop.exec();
    }
    // An unfinished reply here means the loop ended for a reason other than finished, such as
    // cancellation; it is aborted so no transfer outlives the call.
    if (token.isCancelled() || !answer->isFinished()) {
        answer->abort();
        return std::nullopt;
    }
    return finishedAnswer(*answer, url);
}

std::optional<QJsonObject> MakerServerRequest::decodeObject(const QByteArray& answer) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    // A valid document whose top level is an array or a scalar, such as "[1]", also counts as a
    // failure.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        platform::log(QStringLiteral("Error: the server's answer is not a JSON object"));
        return std::nullopt;
    }
    return document.object();
}

QUrl MakerServerRequest::appendQuery(const QString& base,
                                     const QList<std::pair<QString, QString>>& items) {
    QByteArray text = base.toUtf8();
    text.append(base.contains(QLatin1Char('?')) ? '&' : '?');
    bool first = true;
    for (const auto& [name, value] : items) {
        if (!first) {
            text.append('&');
        }
        first = false;
        text.append(QUrl::toPercentEncoding(name));
        text.append('=');
        text.append(QUrl::toPercentEncoding(value));
    }
    // StrictMode turns a malformed base into an invalid QUrl instead of a repaired one.
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}
