#include "platform/http/BoundedReply.h"

#include <QBuffer>
#include <QHttpMultiPart>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

// A reply that told its failure ends by itself on the next turn of the event loop; Qt takes an
// abort in between for a second end, and says so on stderr.
void endReply(QNetworkReply& reply) {
    if (reply.error() == QNetworkReply::NoError) {
        reply.abort();
    }
}

}  // namespace

bool BoundedReply::isStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied &&
            error <= QNetworkReply::UnknownContentError) ||
           (error >= QNetworkReply::InternalServerError &&
            error <= QNetworkReply::UnknownServerError) ||
           error == QNetworkReply::ProtocolInvalidOperationError;
}

bool BoundedReply::hasBody(const QNetworkReply& reply, int status) {
    // Their Content-Length tells of a body they never carry.
    return reply.operation() != QNetworkAccessManager::HeadOperation && status != 204 &&
           status != 304 && status / 100 != 1;
}

BoundedReply::BoundedReply(QNetworkReply* reply, const Limits& limits, QObject* parent)
    : QObject(parent), m_reply(reply), m_limits(limits) {
    // Qt hands the read buffer's size to the network thread's reader of the request only while
    // that reader exists, and makes a new one each time the request starts, unaware of any size
    // set before: a request without a body starts inside the manager's call, one with a body on
    // a call it queues (so the one queued here comes after), and a redirect followed starts again
    // on a call queued just before redirected() is emitted.
    holdReadAhead();
    QMetaObject::invokeMethod(this, &BoundedReply::holdReadAhead, Qt::QueuedConnection);
    connect(reply, &QNetworkReply::redirected, this, [this] {
        QMetaObject::invokeMethod(this, &BoundedReply::holdReadAhead, Qt::QueuedConnection);
    });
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
    return send(network, "GET", std::move(request), {}, limits, parent);
}

BoundedReply* BoundedReply::send(QNetworkAccessManager& network, const QByteArray& method,
                                 QNetworkRequest request, const QByteArray& body,
                                 const Limits& limits, QObject* parent) {
    prepare(request);
    QNetworkReply* reply = nullptr;
    if (body.isEmpty() && method == "GET") {
        reply = network.get(request);
    } else if (body.isEmpty() && method == "HEAD") {
        reply = network.head(request);
    } else if (body.isEmpty()) {
        // Without a device the request starts at once; a server still wants to hear that no
        // body follows rather than wait for one.
        request.setHeader(QNetworkRequest::ContentLengthHeader, 0);
        reply = network.sendCustomRequest(request, method, static_cast<QIODevice*>(nullptr));
    } else {
        auto* device = new QBuffer;
        device->setData(body);
        device->open(QIODevice::ReadOnly);
        reply = network.sendCustomRequest(request, method, device);
        device->setParent(reply);
    }
    return new BoundedReply(reply, limits, parent);
}

BoundedReply* BoundedReply::post(QNetworkAccessManager& network, QNetworkRequest request,
                                 QHttpMultiPart* form, const Limits& limits, QObject* parent) {
    prepare(request);
    QNetworkReply* reply = network.post(request, form);
    form->setParent(reply);
    return new BoundedReply(reply, limits, parent);
}

void BoundedReply::prepare(QNetworkRequest& request) {
    // Qt unpacks only what it asked to be packed: an answer sent compressed anyway comes raw.
    request.setRawHeader("Accept-Encoding", "identity");
}

void BoundedReply::holdReadAhead() {
    if (QNetworkReply* reply = m_reply) {
        // One byte over the cap is all there is to know; the network layer holds no more.
        reply->setReadBufferSize(std::min(m_limits.readBufferBytes, m_limits.maxBytes + 1));
    }
}

void BoundedReply::abort() {
    m_abandoned = true;
    m_deadline.stop();
    if (QNetworkReply* reply = m_reply; reply && m_outcome == Outcome::Running) {
        disconnect(reply, nullptr, this, nullptr);
        endReply(*reply);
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

QString BoundedReply::networkErrorString() const {
    return m_reply ? m_reply->errorString() : errorText();
}

void BoundedReply::stop(Outcome outcome) {
    if (!m_reply || m_stoppedFor != Outcome::Running || m_outcome != Outcome::Running) {
        return;
    }
    m_stoppedFor = outcome;
    if (outcome == Outcome::TooLarge) {
        m_body.clear();
    }
    // Emits the reply's finished() at once, and so this object's (a reply that failed already
    // finishes by itself, and replyFinished reads the outcome stopped for).
    endReply(*m_reply);
}

void BoundedReply::headArrived() {
    if (!m_reply || m_stoppedFor != Outcome::Running || isDone()) {
        return;
    }
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return;
    }
    // A redirect the manager follows is told with its status and Location but without a
    // redirection target (that is set only on one left to the caller): the final answer's head
    // comes next.
    if (status.toInt() / 100 == 3 && m_reply->hasRawHeader("Location") &&
        !m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
        return;
    }
    bool known = false;
    const qint64 length = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > m_limits.maxBytes && hasBody(*m_reply, status.toInt())) {
        stop(Outcome::TooLarge);
        return;
    }
    if (!m_headTold) {
        m_headTold = true;
        emit headReceived();  // the last use of this object: its handler may end its owner
    }
}

void BoundedReply::bytesArrived() {
    while (m_reply && m_stoppedFor == Outcome::Running && !isDone() &&
           m_reply->bytesAvailable() > 0) {
        const qint64 from = m_body.size();
        m_body += m_reply->read(m_limits.maxBytes + 1 - from);
        if (m_body.size() > m_limits.maxBytes) {
            stop(Outcome::TooLarge);
            return;
        }
        if (m_body.size() > from) {
            // The handler may end this object's owner, and this object with it.
            const QPointer<BoundedReply> self(this);
            emit bodyReceived(from);
            if (!self) {
                return;
            }
        }
    }
}

void BoundedReply::replyFinished() {
    QNetworkReply* reply = m_reply;
    if (!reply || isDone()) {
        return;
    }
    m_deadline.stop();
    const QPointer<BoundedReply> self(this);
    bytesArrived();
    if (!self || isDone()) {
        // The last bytes were over the cap, and aborting finished it already, or a handler of
        // the body aborted.
        return;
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
    } else if (known && m_body.size() < length && hasBody(*reply, code)) {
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
