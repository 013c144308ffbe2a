// A fake of the maker's photo service on 127.0.0.1 (cpp-httplib). It checks each request's
// signature itself (OpenSSL's HMAC-SHA1 under the service key, nothing of the application's
// signer), decrypts a binding's password with OpenSSL to compare it, and answers the four actions
// with the service's XML: binding check, binding, upload permission and upload report. Requests
// with a wrong signature are refused. Answers can be replaced per action, or held.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "LoopbackHttpServer.h"

class FakePhotoService {
public:
    struct Request {
        QString action;
        QUrlQuery query;  // as received, values still encoded
        QString rawTarget;
        bool signatureValid = false;
        std::optional<QString> password;  // a binding's password, decrypted
    };
    struct Account {
        QString password;
        QString userID;
        QString userName;
    };

    explicit FakePhotoService(QString key);
    ~FakePhotoService();
    // Starts listening and points the application's service address here.
    [[nodiscard]] bool start();

    QString baseUrl() const { return m_http.baseUrl(); }
    void addAccount(const QString& email, const Account& account);
    // The installation `uuid` counts as bound to this user for binding checks.
    void bindDevice(const QString& uuid, const QString& userID, const QString& userName);
    // The bucket the upload permission names; empty names none.
    void setBucket(const QString& bucket);
    // Answers `action` with this status and body instead of the normal answer.
    void answer(const QString& action, int status, const QByteArray& body);
    // Requests of `action` are recorded and then not answered while the service runs, or until
    // released; later ones are answered at once again.
    void hang(const QString& action);
    void release(const QString& action);

    std::vector<Request> requests() const;
    std::vector<Request> requests(const QString& action) const;

    // The key's use for signing (web-safe Base64 decoded) and for the password (its bytes).
    static QByteArray signature(const QByteArray& text, const QString& key);
    static std::optional<QByteArray> decryptPassword(const QByteArray& webSafeCipher,
                                                     const QString& key);

private:
    QByteArray handle(const QString& rawTarget, int& status);
    // Returns once `action` is not held (or the service stops).
    void holdWhileHanging(const QString& action);

    QString m_key;
    mutable std::mutex m_mutex;
    std::map<QString, Account> m_accounts;
    std::map<QString, std::pair<QString, QString>> m_devices;
    QString m_bucket;
    std::map<QString, std::pair<int, QByteArray>> m_answers;
    std::vector<QString> m_hanging;
    std::vector<Request> m_requests;
    LoopbackHttpServer m_http;
};
