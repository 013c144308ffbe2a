#include "platform/http/BoundedReply.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <algorithm>

namespace platform {
bool BoundedReply::isStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::ProtocolInvalidOperationError;
}

BoundedReply::BoundedReply(QNetworkReply* reply, const Limits& limits, QObject* parent)
    : QObject(parent), m_reply(reply), m_limits(limits) {
    // One byte over the cap is all there is to know; the network layer holds no more than that.
    reply->setReadBufferSize(std::min(m_limits.readBufferBytes, m_limits.maxBytes + 1));
    connect(reply, &QNetworkReply::metaDataChanged, this, &BoundedReply::headArrived);
    connect(reply, &QNetworkReply::readyRead, this, &BoundedReply::bytesArrived);
    connect(reply, &QNetworkReply::finished, this, &BoundedReply::replyFinished);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { stop(Outcome::TooLate); });
    m_deadline.start(m_limits.deadline);
    if (reply->isFinished()) {
        QTimer::singleShot(0, this, &BoundedReply::replyFinished);
    }
}

BoundedReply::~BoundedReply() {
    abort();
    // The reply stays its manager's child, so a manager that goes first takes it along.
    if (QNetworkReply* reply = m_reply) {
        reply->deleteLater();
    }
}

BoundedReply* BoundedReply::get(QNetworkAccessManager& network, QNetworkRequest request,
                                const Limits& limits, QObject* parent) {
    prepare(request);
    return new BoundedReply(network.get(request), limits, parent);
}

void BoundedReply::prepare(QNetworkRequest& request) {
    request.setRawHeader("Accept-Encoding", "identity");
}

void BoundedReply::abort() {
    m_deadline.stop();
    if (QNetworkReply* reply = m_reply; reply && m_outcome == Outcome::Running) {
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
    }
}

bool BoundedReply::isSuccess() const {
    const int code = status();
    return m_outcome == Outcome::Complete && code >= 200 && code < 300;
}

int BoundedReply::status() const {
    if (isFinished() || !m_reply) {
        return m_status;
    }
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString BoundedReply::errorText() const {
    switch (m_outcome) {
        case Outcome::Running:
            return QStringLiteral("the answer has not ended");
        case Outcome::Complete:
            return isSuccess() ? QString()
                               : QStringLiteral("the server answered with status %1").arg(status());
        case Outcome::TooLarge:
            return QStringLiteral("the answer is larger than %1 bytes").arg(m_limits.maxBytes);
        case Outcome::TooLate:
            return QStringLiteral("no whole answer within %1 ms").arg(m_limits.deadline.count());
        case Outcome::CutShort:
            return QStringLiteral("the answer was cut off");
        case Outcome::Unreachable:
        case Outcome::Broken:
            // Qt's own error text names the address: only the error's name.
            return QString::fromLatin1(
                QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(m_error));
    }
    return {};
}

void BoundedReply::stop(Outcome outcome) {
    if (!m_reply || m_stoppedFor != Outcome::Running || m_outcome != Outcome::Running) {
        return;
    }
    m_stoppedFor = outcome;
    if (outcome == Outcome::TooLarge) {
        m_body.clear();
    }
    // Emits the reply's finished() at once, and so this object's.
    m_reply->abort();
}

void BoundedReply::headArrived() {
    if (!m_reply || m_stoppedFor != Outcome::Running) {
        return;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return;
    }
    if (status.toInt() / 100 == 3 &&
        m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
        return;  // followed by the manager; the final answer's head comes next
    }
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > m_limits.maxBytes) {
        stop(Outcome::TooLarge);
    }
}

void BoundedReply::bytesArrived() {
    if (!m_reply || m_stoppedFor != Outcome::Running) {
        return;
    }
    while (m_reply->bytesAvailable() > 0) {
        m_body += m_reply->read(m_limits.maxBytes + 1 - m_body.size());
        if (m_body.size() > m_limits.maxBytes) {
            stop(Outcome::TooLarge);
            return;
        }
    }
}

void BoundedReply::replyFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply || m_outcome != Outcome::Running) {
        return;
    }
    m_deadline.stop();
    bytesArrived();
    if (m_outcome != Outcome::Running) {
        return;  // the last bytes were over the cap, and aborting finished it already
    }
    const QNetworkReply::NetworkError error = reply->error();
    const int code = status();
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    Outcome outcome = Outcome::Complete;
    if (m_stoppedFor != Outcome::Running) {
        outcome = m_stoppedFor;
    } else if (code == 0) {
        outcome = error == QNetworkReply::NoError ? Outcome::Complete : Outcome::Unreachable;
    } else if (known && m_body.size() < length) {
        // Whatever error the network layer made of it, the answer ended before its length.
        outcome = Outcome::CutShort;
    } else if (error != QNetworkReply::NoError && !isStatusError(error)) {
        outcome = Outcome::Broken;
    }
    m_status = code;
    m_outcome = outcome;
    m_error = outcome == Outcome::Complete ? QNetworkReply::NoError : error;
    disconnect(reply, nullptr, this, nullptr);
    emit finished();
}

}  // namespace platform
