#include "share/sharers/PstOAuthFetcher.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

PstOAuthFetcher::PstOAuthFetcher(QObject* parent) : QObject(parent) {}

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

void PstOAuthFetcher::cancel() {
    if (QNetworkReply* reply = m_reply) {
        m_reply.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void PstOAuthFetcher::fetchDataWithRequest(PstOAuthRequest request, Finish finish, Fail fail) {
    cancel();
    m_finish = std::move(finish);
    m_fail = std::move(fail);
    m_tooLong = false;
    QNetworkRequest networkRequest = request.networkRequest();
    networkRequest.setTransferTimeout(kInactivityTimeoutMs);
    // Answers come as sent: a compressed answer would be unpacked only as far as it is read, so
    // its length could not be held to the cap (and a small one can unpack to any size).
    networkRequest.setRawHeader("Accept-Encoding", "identity");
    QNetworkAccessManager* manager = networkAccessManager();
    QNetworkReply* reply =
        request.HTTPMethod() == QLatin1String("GET")
            ? manager->get(networkRequest)
            : manager->sendCustomRequest(networkRequest, request.HTTPMethod().toLatin1(),
                                         request.body());
    m_reply = reply;
    // Every arrival is looked at (the progress signal is throttled and may skip the last ones), so
    // no more than the cap and one network chunk is ever held.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        if (reply == m_reply && reply->bytesAvailable() > kMaxAnswerBytes) {
            m_tooLong = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { replyFinished(reply); });
}

void PstOAuthFetcher::replyFinished(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply != m_reply) {
        return;
    }
    m_reply.clear();
    PstOAuthTicket ticket;
    ticket.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QByteArray body;
    while (!m_tooLong && reply->bytesAvailable() > 0) {
        body += reply->read(kMaxAnswerBytes + 1 - body.size());
        m_tooLong = body.size() > kMaxAnswerBytes;
    }
    // Take the callbacks first: either may start the next request on this fetcher.
    Finish finish = std::move(m_finish);
    Fail fail = std::move(m_fail);
    if (m_tooLong) {
        if (fail) {
            fail(ticket, QStringLiteral("The answer was too long"));
        }
        return;
    }
    if (ticket.status == 0) {
        if (fail) {
            fail(ticket, reply->errorString());
        }
        return;
    }
    ticket.didSucceed = ticket.status < 400;
    if (finish) {
        finish(ticket, body);
    }
}
