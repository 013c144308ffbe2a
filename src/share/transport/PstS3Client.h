// PstS3Client: the application's cloud object-storage client. It puts and deletes objects over
// HTTP(S) with AWS Signature Version 4 (libcurl's signer), addressing them path-style under an
// endpoint: <endpoint>/<bucket>/<key>. Every transfer is read through platform::BoundedReply (an
// answer of at most 64 KiB, a stall time-out and a deadline of ten minutes) on the main thread.
// The payload is signed by its SHA-256, so the storage refuses a body changed on the way.
//
// The client itself is immutable once made and may be shared; requests are main-thread objects.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class PstS3PutObjectRequest;

class PstS3Client {
public:
    // A transfer that moves no byte for this long is given up.
    static constexpr long kStallSeconds = 60;

    PstS3Client(QString accessKey, QString secretKey, QUrl endpoint, QString region);

    // Starts the put; the outcome reaches the request's delegate (if it still has one then) on
    // the main thread. A request that lives no longer is not told.
    void putObject(PstS3PutObjectRequest* request) const;
    // Removes an object; `done`, when given, is told on the main thread whether it is gone.
    void deleteObject(const QString& bucket, const QString& key,
                      std::function<void(bool)> done = {}) const;

    // The object's address: the endpoint, the bucket and the key, each key part percent-encoded.
    QUrl objectUrl(const QString& bucket, const QString& key) const;
    QUrl endpoint() const { return m_endpoint; }

    // Lower-case hexadecimal SHA-256 of the bytes; empty when the cryptography library cannot
    // be used.
    static QByteArray sha256Hex(const QByteArray& bytes);

private:
    QString m_accessKey;
    QString m_secretKey;
    QUrl m_endpoint;
    QString m_region;
};
