#include "share/transport/PstOAuthFetcher.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>

#include <utility>

#include "platform/http/BoundedReply.h"
#include "platform/services/BuildSetting.h"
#include "platform/services/WebView.h"

PstOAuthFetcher::PstOAuthFetcher(QObject* parent) : QObject(parent) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        if (m_reply) {
            m_late = true;
            m_reply->abort();
        }
    });
}

PstOAuthFetcher::~PstOAuthFetcher() {
    cancel();
}

QNetworkAccessManager* PstOAuthFetcher::networkAccessManager() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager;
}

void PstOAuthFetcher::deleteCookiesForURL(const QUrl& url) {
    if (QNetworkCookieJar* jar = networkAccessManager()->cookieJar()) {
        for (const QNetworkCookie& cookie : jar->cookiesForUrl(url)) {
            jar->deleteCookie(cookie);
        }
    }
    platform::WebView::deleteCookiesForURL(url);
}

int PstOAuthFetcher::deadlineMs() {
    constexpr int kFallbackSeconds = 300;
    bool ok = false;
    const int seconds = platform::BuildSetting::value("PELMORA_SHARE_REQUEST_DEADLINE_SECONDS",
                                                      PELMORA_SHARE_REQUEST_DEADLINE_SECONDS)
                            .toInt(&ok);
    return (ok && seconds > 0 && seconds <= 24 * 3600 ? seconds : kFallbackSeconds) * 1000;
}

void PstOAuthFetcher::cancel() {
    m_deadline.stop();
    m_body.clear();
    if (QNetworkReply* reply = m_reply) {
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void PstOAuthFetcher::fetchDataWithRequest(PstOAuthRequest request, Finish finish, Fail fail) {
    QNetworkRequest networkRequest = request.networkRequest();
    fetchData(std::move(networkRequest), request.HTTPMethod().toLatin1(), request.body(),
              std::move(finish), std::move(fail));
}

void PstOAuthFetcher::fetchData(QNetworkRequest request, const QByteArray& method,
                                const QByteArray& body, Finish finish, Fail fail) {
    cancel();
    m_finish = std::move(finish);
    m_fail = std::move(fail);
    m_tooLong = false;
    m_late = false;
    request.setTransferTimeout(kInactivityTimeoutMs);
    // Answers come as sent: a compressed answer would be unpacked only as far as it is read, so
    // its length could not be held to the cap (and a small one can unpack to any size).
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkAccessManager* manager = networkAccessManager();
    QNetworkReply* reply =
        method == "GET" ? manager->get(request) : manager->sendCustomRequest(request, method, body);
    m_reply = reply;
    // The network's thread reads no further ahead than this, however long the main thread is
    // busy elsewhere; what it has read is taken in at every arrival.
    reply->setReadBufferSize(kReadAheadBytes);
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply) {
            takeAnswer(reply);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
    m_deadline.start(deadlineMs());
}

void PstOAuthFetcher::takeAnswer(QNetworkReply* reply) {
    while (!m_tooLong && reply->bytesAvailable() > 0) {
        m_body += reply->read(kMaxAnswerBytes + 1 - m_body.size());
        m_tooLong = m_body.size() > kMaxAnswerBytes;
    }
    if (m_tooLong && reply->isRunning()) {
        reply->abort();
    }
}

void PstOAuthFetcher::replyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != m_reply) {
        return;
    }
    m_reply.clear();
    m_deadline.stop();
    PstOAuthTicket ticket;
    ticket.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    takeAnswer(reply);
    const QByteArray body = std::exchange(m_body, QByteArray());
    // Take the callbacks first: either may start the next request on this fetcher.
    Finish finish = std::move(m_finish);
    Fail fail = std::move(m_fail);
    QString error;
    if (m_tooLong) {
        error = QStringLiteral("The answer was too long");
    } else if (m_late) {
        error = QStringLiteral("The service did not answer in time");
    } else if (const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
               ticket.status != 0 && length.isValid() && body.size() < length.toLongLong()) {
        // The connection ended before the length the answer announced (whatever error the
        // network layer made of it).
        error = QStringLiteral("The answer was cut off");
    } else if (ticket.status == 0 || (reply->error() != QNetworkReply::NoError &&
                                      !platform::BoundedReply::isStatusError(reply->error()))) {
        // No status, or the answer broke off after it.
        error = reply->errorString();
    }
    if (!error.isEmpty()) {
        if (fail) {
            fail(ticket, error);
        }
        return;
    }
    ticket.didSucceed = ticket.status < 400;
    if (finish) {
        finish(ticket, body);
    }
}
