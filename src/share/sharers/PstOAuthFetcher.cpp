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
    // Answers come unpacked, so the size cap counts what is read: a small packed answer cannot
    // unfold into a large one.
    networkRequest.setRawHeader("Accept-Encoding", "identity");
    QNetworkAccessManager* manager = networkAccessManager();
    QNetworkReply* reply =
        request.HTTPMethod() == QLatin1String("GET")
            ? manager->get(networkRequest)
            : manager->sendCustomRequest(networkRequest, request.HTTPMethod().toLatin1(),
                                         request.body());
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        if (received > kMaxAnswerBytes && reply == m_reply) {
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
    QByteArray body = m_tooLong ? QByteArray() : reply->readAll();
    if (body.size() > kMaxAnswerBytes) {
        m_tooLong = true;
        body.clear();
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
