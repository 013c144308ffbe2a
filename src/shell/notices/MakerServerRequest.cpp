#include "shell/notices/MakerServerRequest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "platform/core/Log.h"
#include "platform/core/Worker.h"

namespace {

// How often a blocking wait looks whether its worker was cancelled.
constexpr int kCancelPollMs = 100;

QNetworkRequest requestFor(const QUrl& url) {
    QNetworkRequest request(url);
    request.setTransferTimeout(MakerServerRequest::kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    return request;
}

// Collects a reply's bytes up to the cap; aborts it (a failure) past the cap.
void capReply(QNetworkReply* reply, const std::shared_ptr<QByteArray>& received,
              const std::shared_ptr<bool>& tooLarge) {
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, received, tooLarge] {
        if (*tooLarge) {
            return;
        }
        if (received->size() + reply->bytesAvailable() > MakerServerRequest::kMaxAnswerBytes) {
            *tooLarge = true;
            reply->abort();
            return;
        }
        received->append(reply->readAll());
    });
}

bool isUnreachable(QNetworkReply::NetworkError error) {
    switch (error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::TimeoutError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
            return true;
        default:
            return false;
    }
}

std::optional<QByteArray> finishedAnswer(QNetworkReply* reply, const QByteArray& received,
                                         bool tooLarge) {
    if (tooLarge) {
        platform::log(QStringLiteral("Error: the answer of %1 is larger than %2 bytes")
                          .arg(reply->url().toString(QUrl::RemoveQuery))
                          .arg(MakerServerRequest::kMaxAnswerBytes));
        return std::nullopt;
    }
    if (reply->error() != QNetworkReply::NoError) {
        // A device without a network is no fault: the notices simply wait for the next start.
        if (!isUnreachable(reply->error())) {
            platform::log(QStringLiteral("Error: %1 did not answer: %2")
                              .arg(reply->url().toString(QUrl::RemoveQuery), reply->errorString()));
        }
        return std::nullopt;
    }
    QByteArray answer = received;
    answer.append(reply->readAll());
    if (answer.size() > MakerServerRequest::kMaxAnswerBytes) {
        return std::nullopt;
    }
    return answer;
}

QNetworkAccessManager& mainThreadManager() {
    // Lives as long as the application object.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return *manager;
}

}  // namespace

void MakerServerRequest::get(const QUrl& url, QObject* context, Completion done) {
    if (!url.isValid() || url.host().isEmpty()) {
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
    QNetworkReply* reply = mainThreadManager().get(requestFor(url));
    auto received = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    capReply(reply, received, tooLarge);
    const QPointer<QObject> guard = context;
    QObject::connect(
        reply, &QNetworkReply::finished, reply, [reply, received, tooLarge, guard, done] {
            reply->deleteLater();
            const std::optional<QByteArray> answer = finishedAnswer(reply, *received, *tooLarge);
            if (guard) {
                done(answer);
            }
        });
}

std::optional<QByteArray> MakerServerRequest::getBlocking(const QUrl& url,
                                                          const platform::WorkerToken& token) {
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    QNetworkAccessManager manager;
    QEventLoop loop;
    std::unique_ptr<QNetworkReply> reply(manager.get(requestFor(url)));
    auto received = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    capReply(reply.get(), received, tooLarge);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (token.isCancelled()) {
            reply->abort();
        }
    });
    poll.start(kCancelPollMs);
    if (!reply->isFinished()) {
        loop.exec();
    }
    if (token.isCancelled()) {
        return std::nullopt;
    }
    return finishedAnswer(reply.get(), *received, *tooLarge);
}

std::optional<QJsonObject> MakerServerRequest::decodeObject(const QByteArray& answer) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(answer, &error);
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
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}
