#include "share/transport/PstS3Client.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QThreadPool>

#include <array>
#include <cstddef>
#include <memory>

#include "platform/core/CryptoLibrary.h"
#include "platform/core/Log.h"
#include "share/transport/PstCurlLibrary.h"
#include "share/transport/PstS3PutObjectRequest.h"

namespace {

// Storage answers to a put or delete are small; an error document beyond this is cut.
constexpr qsizetype kMaxAnswerBytes = 64 * 1024;

struct Transfer {
    QByteArray method;
    QByteArray url;
    QByteArray body;
    QList<QByteArray> headers;
    QByteArray user;
    QByteArray password;
    QByteArray sigv4;
};

struct Outcome {
    long status = 0;
    QString error;  // empty when the storage answered 2xx
    QByteArray answer;
};

struct Upload {
    const QByteArray* body;
    qsizetype offset = 0;
};

size_t readBody(char* buffer, size_t size, size_t count, void* userData) {
    auto* upload = static_cast<Upload*>(userData);
    const qsizetype left = upload->body->size() - upload->offset;
    const qsizetype n = std::min(left, static_cast<qsizetype>(size * count));
    std::memcpy(buffer, upload->body->constData() + upload->offset, static_cast<size_t>(n));
    upload->offset += n;
    return static_cast<size_t>(n);
}

size_t writeAnswer(char* data, size_t size, size_t count, void* userData) {
    auto* answer = static_cast<QByteArray*>(userData);
    const size_t n = size * count;
    const qsizetype room = kMaxAnswerBytes - answer->size();
    answer->append(data, std::min(room, static_cast<qsizetype>(n)));
    return n;
}

struct EasyDeleter {
    const PstCurlLibrary* curl;
    void operator()(CURL* easy) const { curl->easyCleanup(easy); }
};
struct ListDeleter {
    const PstCurlLibrary* curl;
    void operator()(curl_slist* list) const { curl->slistFreeAll(list); }
};

// Runs on a pool thread.
Outcome perform(const Transfer& transfer) {
    Outcome outcome;
    const PstCurlLibrary* curl = PstCurlLibrary::instance();
    if (curl == nullptr) {
        outcome.error = QStringLiteral("the transfer library cannot be used");
        return outcome;
    }
    const std::unique_ptr<CURL, EasyDeleter> easy(curl->easyInit(), EasyDeleter{curl});
    if (!easy) {
        outcome.error = QStringLiteral("no transfer could be made");
        return outcome;
    }
    curl_slist* raw = nullptr;
    for (const QByteArray& header : transfer.headers) {
        raw = curl->slistAppend(raw, header.constData());
    }
    const std::unique_ptr<curl_slist, ListDeleter> headers(raw, ListDeleter{curl});
    Upload upload{&transfer.body};
    CURL* e = easy.get();
    curl->easySetopt(e, CURLOPT_URL, transfer.url.constData());
    curl->easySetopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easySetopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(e, CURLOPT_CONNECTTIMEOUT, PstS3Client::kConnectTimeoutSeconds);
    curl->easySetopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->easySetopt(e, CURLOPT_LOW_SPEED_TIME, PstS3Client::kStallSeconds);
    curl->easySetopt(e, CURLOPT_AWS_SIGV4, transfer.sigv4.constData());
    curl->easySetopt(e, CURLOPT_USERNAME, transfer.user.constData());
    curl->easySetopt(e, CURLOPT_PASSWORD, transfer.password.constData());
    curl->easySetopt(e, CURLOPT_HTTPHEADER, headers.get());
    curl->easySetopt(e, CURLOPT_WRITEFUNCTION, &writeAnswer);
    curl->easySetopt(e, CURLOPT_WRITEDATA, &outcome.answer);
    if (transfer.method == "PUT") {
        curl->easySetopt(e, CURLOPT_UPLOAD, 1L);
        curl->easySetopt(e, CURLOPT_READFUNCTION, &readBody);
        curl->easySetopt(e, CURLOPT_READDATA, &upload);
        curl->easySetopt(e, CURLOPT_INFILESIZE_LARGE,
                         static_cast<curl_off_t>(transfer.body.size()));
    } else {
        curl->easySetopt(e, CURLOPT_CUSTOMREQUEST, transfer.method.constData());
    }
    const CURLcode code = curl->easyPerform(e);
    if (code != CURLE_OK) {
        outcome.error = QString::fromUtf8(curl->easyStrerror(code));
        return outcome;
    }
    curl->easyGetinfo(e, CURLINFO_RESPONSE_CODE, &outcome.status);
    if (outcome.status < 200 || outcome.status >= 300) {
        outcome.error = QStringLiteral("the storage answered %1").arg(outcome.status);
    }
    return outcome;
}

Transfer signedTransfer(const QByteArray& method, const QUrl& url, const QString& accessKey,
                        const QString& secretKey, const QString& region) {
    Transfer transfer;
    transfer.method = method;
    transfer.url = url.toEncoded();
    transfer.user = accessKey.toUtf8();
    transfer.password = secretKey.toUtf8();
    transfer.sigv4 = "aws:amz:" + region.toLatin1() + ":s3";
    return transfer;
}

// Runs the transfer on the pool and hands its outcome to `done` on the main thread.
void run(Transfer transfer, std::function<void(const Outcome&)> done) {
    QThreadPool::globalInstance()->start(
        [transfer = std::move(transfer), done = std::move(done)]() mutable {
            Outcome outcome = perform(transfer);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [outcome = std::move(outcome), done = std::move(done)] { done(outcome); },
                Qt::QueuedConnection);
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
        if (crypto->digest(bytes.constData(), std::size_t(bytes.size()), digest.data(), &length,
                           crypto->sha256(), nullptr) == 1 &&
            length == 32) {
            return QByteArray(reinterpret_cast<const char*>(digest.data()), length).toHex();
        }
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

void PstS3Client::putObject(PstS3PutObjectRequest* request) const {
    const QPointer<PstS3PutObjectRequest> guard(request);
    const QUrl url = objectUrl(request->bucket(), request->key());
    Transfer transfer = signedTransfer("PUT", url, m_accessKey, m_secretKey, m_region);
    transfer.body = request->data();
    if (!request->contentType().isEmpty()) {
        transfer.headers << "Content-Type: " + request->contentType().toLatin1();
    }
    if (!request->cannedACL().isEmpty()) {
        transfer.headers << "x-amz-acl: " + request->cannedACL().toLatin1();
    }
    // The signer takes the payload's hash from this header.
    transfer.headers << "x-amz-content-sha256: " + sha256Hex(transfer.body);
    run(std::move(transfer), [guard, url](const Outcome& outcome) {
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
    transfer.headers << "x-amz-content-sha256: " + sha256Hex({});
    run(std::move(transfer), [done = std::move(done)](const Outcome& outcome) {
        if (!outcome.error.isEmpty()) {
            platform::log(QStringLiteral("Error: storage delete failed: %1").arg(outcome.error));
        }
        if (done) {
            done(outcome.error.isEmpty());
        }
    });
}
