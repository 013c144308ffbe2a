// PstS3PutObjectRequest: one object to put into cloud object storage (bucket, key, content and
// canned access) and, once PstS3Client has run it, its outcome: the stored object's address, or
// an error. The outcome reaches the delegate on the main thread, once; a request whose delegate
// was cleared (or that was destroyed) reports nothing.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class PstS3PutObjectRequest;

class PstS3RequestDelegate {
public:
    virtual ~PstS3RequestDelegate() = default;
    virtual void requestDidCompleteWithResponse(PstS3PutObjectRequest* request,
                                                const QUrl& objectUrl) = 0;
    virtual void requestDidFailWithError(PstS3PutObjectRequest* request, const QString& error) = 0;
};

class PstS3PutObjectRequest : public QObject {
    Q_OBJECT
public:
    PstS3PutObjectRequest(const QString& key, const QString& bucket, QObject* parent = nullptr);

    QString key() const { return m_key; }
    QString bucket() const { return m_bucket; }
    QByteArray data() const { return m_data; }
    void setData(const QByteArray& data) { m_data = data; }
    QString contentType() const { return m_contentType; }
    void setContentType(const QString& type) { m_contentType = type; }
    // "public-read" and the like; empty keeps the bucket's default.
    QString cannedACL() const { return m_cannedACL; }
    void setCannedACL(const QString& acl) { m_cannedACL = acl; }

    PstS3RequestDelegate* delegate() const { return m_delegate; }
    void setDelegate(PstS3RequestDelegate* delegate) { m_delegate = delegate; }

    // Called by the client on the main thread.
    void complete(const QUrl& objectUrl);
    void fail(const QString& error);

private:
    QString m_key;
    QString m_bucket;
    QByteArray m_data;
    QString m_contentType;
    QString m_cannedACL;
    PstS3RequestDelegate* m_delegate = nullptr;
};
