/*
 * Puts and deletes storage objects by building a Transfer (method, path-style address, body, raw
 * headers and the signature scope made from the region), sending it through
 * platform::BoundedReply, and turning the finished reply into an Outcome whose error text is empty
 * only on success. putObject fills in the body, optional content type and access headers and the
 * payload hash, then reports to the request through a QPointer, so a request destroyed before the
 * answer is never called. deleteObject sends no body, logs any failure and gives an optional
 * callback a plain yes or no.
 */
#include "share/transport/PstS3Client.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QNetworkRequest>
#include <QPointer>

#include <array>
#include <chrono>
#include <cstddef>

#include "platform/core/CryptoLibrary.h"
#include "platform/core/Log.h"
#include "platform/http/BoundedReply.h"
#include "share/transport/PstS3PutObjectRequest.h"

namespace {

// Storage answers to a put or delete are small; an error document beyond this is refused.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;
// The longest a whole transfer may take, however steadily its bytes move.
constexpr std::chrono::minutes kDeadline{10};

// Everything run() needs for one request; the headers are set raw, in list order, before the
// request is signed and sent.
struct Transfer {
    QByteArray method;
    QUrl url;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    platform::BoundedReply::AwsSignature signature;
};

struct Outcome {
    int status = 0;
    QString error;  // empty when the storage answered 2xx
};

// The scope is "aws:amz:" + region + ":s3"; for region "eu-west-1" that gives
// "aws:amz:eu-west-1:s3". The body and headers are left empty for the caller to fill.
Transfer signedTransfer(const QByteArray& method, const QUrl& url, const QString& accessKey,
                        const QString& secretKey, const QString& region) {
    Transfer transfer;
    transfer.method = method;
    transfer.url = url;
    transfer.signature = {"aws:amz:" + region.toLatin1() + ":s3", accessKey.toUtf8(),
                          secretKey.toUtf8()};
    return transfer;
}

// Sends the transfer through the bounded reader and hands its outcome to `done`.
void run(const Transfer& transfer, std::function<void(const Outcome&)> done) {
    QNetworkRequest request(transfer.url);
    for (const auto& [name, value] : transfer.headers) {
        request.setRawHeader(name, value);
    }
    // The stall limit is in seconds and Qt takes milliseconds: 60 seconds becomes 60000.
    request.setTransferTimeout(int(PstS3Client::kStallSeconds * 1000));
    // Lives no longer than the application object.
    auto* answer = platform::BoundedReply::sendSigned(
        transfer.method, request, transfer.body, transfer.signature,
        {kMaxAnswerBytes, kDeadline, platform::BoundedReply::kDefaultReadBufferBytes},
        QCoreApplication::instance());
    // With the reply as the connection's context, the slot cannot run once the reply is gone;
    // deleteLater only takes effect after the slot returns, so the reads below still reach a live
    // reply.
    QObject::connect(
        answer, &platform::BoundedReply::finished, answer, [answer, done = std::move(done)] {
            answer->deleteLater();
            Outcome outcome;
            outcome.status = answer->status();
            // Any outcome other than Complete takes the reply's network error text. A complete
            // reply that is not a success gets a text with its status, such as "the storage
            // answered 403".
            if (answer->outcome() != platform::BoundedReply::Outcome::Complete) {
                outcome.error = answer->networkErrorString();
            } else if (!answer->isSuccess()) {
                outcome.error = QStringLiteral("the storage answered %1").arg(outcome.status);
            }
            done(outcome);
        });
}

}  // namespace

PstS3Client::PstS3Client(QString accessKey, QString secretKey, QUrl endpoint, QString region)
    : m_accessKey(std::move(accessKey)),
      m_secretKey(std::move(secretKey)),
      m_endpoint(std::move(endpoint)),
      m_region(std::move(region)) {}

QUrl PstS3Client::objectUrl(const QString& bucket, const QString& key) const {
    QString path = m_endpoint.toString(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (path.endsWith(u'/')) {
        path.chop(1);
    }
    path += u'/' + QString::fromLatin1(QUrl::toPercentEncoding(bucket)) + u'/' +
            QString::fromLatin1(QUrl::toPercentEncoding(key, "/"));
    return QUrl(path, QUrl::StrictMode);
}

QByteArray PstS3Client::sha256Hex(const QByteArray& bytes) {
    // The payload is a whole picture: OpenSSL's hash is several times faster than Qt's; Qt's
    // gives the same value when the library cannot be had.
    if (const platform::CryptoLibrary* crypto = platform::CryptoLibrary::instance()) {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        // The library's answer is used only if the call returns 1 and yields exactly 32 bytes;
        // otherwise Qt's hash is used. Both give 64 lower-case hex characters.
        if (crypto->digest(bytes.constData(), std::size_t(bytes.size()), digest.data(), &length,
                           crypto->sha256(), nullptr) == 1 &&
            length == 32) {
            return QByteArray(reinterpret_cast<const char*>(digest.data()), length).toHex();
        }
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

void PstS3Client::putObject(PstS3PutObjectRequest* request) const {
    // Taken before anything is sent, so the answer's slot can tell whether the request still
    // exists.
    const QPointer<PstS3PutObjectRequest> guard(request);
    const QUrl url = objectUrl(request->bucket(), request->key());
    Transfer transfer = signedTransfer("PUT", url, m_accessKey, m_secretKey, m_region);
    transfer.body = request->data();
    // Each optional header is added only when it is set; an empty value would still be signed and
    // sent.
    if (!request->contentType().isEmpty()) {
        transfer.headers.append({"Content-Type", request->contentType().toLatin1()});
    }
    if (!request->cannedACL().isEmpty()) {
        transfer.headers.append({"x-amz-acl", request->cannedACL().toLatin1()});
    }
    // The signer takes the payload's hash from this header.
    transfer.headers.append({"x-amz-content-sha256", sha256Hex(transfer.body)});
    // The URL is captured so that complete() reports the same address that was put.
    run(transfer, [guard, url](const Outcome& outcome) {
        if (!guard) {
            return;
        }
        if (outcome.error.isEmpty()) {
            guard->complete(url);
        } else {
            platform::log(QStringLiteral("Error: storage put failed: %1").arg(outcome.error));
            guard->fail(outcome.error);
        }
    });
}

void PstS3Client::deleteObject(const QString& bucket, const QString& key,
                               std::function<void(bool)> done) const {
    Transfer transfer =
        signedTransfer("DELETE", objectUrl(bucket, key), m_accessKey, m_secretKey, m_region);
    // A delete has no body, so the hash is that of zero bytes; the header is still needed because
    // the signer reads the payload hash from it.
    transfer.headers.append({"x-amz-content-sha256", sha256Hex({})});
    run(transfer, [done = std::move(done)](const Outcome& outcome) {
        if (!outcome.error.isEmpty()) {
            platform::log(QStringLiteral("Error: storage delete failed: %1").arg(outcome.error));
        }
        // `done` is optional; an empty function is simply skipped.
        if (done) {
            done(outcome.error.isEmpty());
        }
    });
}
