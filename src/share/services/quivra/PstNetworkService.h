// PstNetworkService: one GET to the photo service with its answer, failure texts and progress,
// and the service's signing rule. Each request is told to the delegate exactly once: finished
// with every byte received, or failed with a reason. The answer is read through a
// platform::BoundedReply: at most kMaxAnswerBytes, through a read buffer of kReadBufferBytes,
// ended by kDeadlineMs however the bytes come. Main thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class PstNetworkService;

namespace platform {
class BoundedReply;
}

class PstNetworkServiceDelegate {
public:
    virtual ~PstNetworkServiceDelegate() = default;
    virtual void networkSeriviceRequestDidFinishLoad(PstNetworkService* service,
                                                     const QByteArray& answer) = 0;
    virtual void networkSeriviceRequestDidFailLoad(PstNetworkService* service,
                                                   const QString& reason) = 0;
    virtual void networkSeriviceRequestDidReceiveData(PstNetworkService* /*service*/,
                                                      const QByteArray& /*chunk*/,
                                                      float /*progress*/) {}
};

class PstNetworkService : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 20000;
    // The service answers with small documents; anything longer is not one of them.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;
    static constexpr qint64 kReadBufferBytes = 64 * 1024;
    // However the bytes come, a request has ended by then.
    static constexpr int kDeadlineMs = 60000;

    explicit PstNetworkService(QObject* parent = nullptr);
    ~PstNetworkService() override;

    void setDelegate(PstNetworkServiceDelegate* delegate) { m_delegate = delegate; }
    bool isLoading() const { return m_isLoading; }
    float dowloadProgress() const { return m_dowloadProgress; }

    // A null or empty URL fails with "--Requst url is empty--" and sends nothing.
    void requestWithUrl(const QString& url);
    void cancel();
    void clean();
    void failedWithReason(const QString& reason);

    // The service's address: the build setting, which the environment variable
    // PELMORA_PHOTO_SERVICE_URL overrides; no trailing slash.
    static QString serviceBaseAddress();
    // False while the address is the build's placeholder (a host under ".invalid", which never
    // answers): nothing is sent unasked then.
    static bool isServiceConfigured();
    // The service key (a build setting): the password cipher's key and, decoded, the signing key.
    static QString serviceKey();
    // The full signed URL of a "photo.shtml" request: the path and query, the bound user
    // ("0" when none) and the language, then the signature.
    static QString getRequestUrlToServer(const QString& pathAndQuery, const QString& userId,
                                         const QString& language);
    // The full signed URL of a "system.shtml" request, whose query is signed as it stands.
    static QString getSystemRequestUrlToServer(const QString& pathAndQuery);
    // HMAC-SHA1 of the text's bytes under the web-safe-Base64-decoded key, as web-safe Base64;
    // empty when the cryptography library cannot be used.
    static QString signatureUrlKey(const QString& text, const QString& key);
    // The text's UTF-8 bytes encrypted with AES-256 under the key text, as web-safe Base64;
    // empty when the cipher fails.
    static QString webSafeBase64StringWithAES256EncryptKey(const QString& text, const QString& key);
    // The first of the user's preferred languages ("en" when the system names none).
    static QString preferredLanguage();
    // A value for a query built here, encoded so that no value can end its parameter early.
    static QString encodedQueryValue(const QString& value);

private:
    void replyHeadReceived();
    void replyBodyReceived(qint64 from);
    void replyFinished();

    QPointer<platform::BoundedReply> m_urlConnection;
    QByteArray m_receivedData;
    bool m_isLoading = false;
    float m_dowloadProgress = 0;
    qint64 m_expectedLength = -1;
    PstNetworkServiceDelegate* m_delegate = nullptr;
};
