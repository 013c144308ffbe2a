#include "share/services/quivra/PstNetworkService.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUrl>

#include "share/transport/PstDataAes.h"
#include "share/transport/PstOAuthFetcher.h"

namespace {

constexpr auto kWebSafe = QByteArray::Base64UrlEncoding | QByteArray::KeepTrailingEquals;

}  // namespace

PstNetworkService::PstNetworkService(QObject* parent) : QObject(parent) {}

PstNetworkService::~PstNetworkService() {
    cancel();
}

void PstNetworkService::requestWithUrl(const QString& url) {
    clean();
    if (url.isEmpty()) {
        failedWithReason(QStringLiteral("--Requst url is empty--"));
        return;
    }
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty()) {
        failedWithReason(QStringLiteral("--Create connection failed!--"));
        return;
    }
    QNetworkRequest request(address);
    request.setTransferTimeout(kTimeoutMs);
    // The answer's length must be announced; a compressed answer would lose it in decoding.
    request.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = PstOAuthFetcher::networkAccessManager()->get(request);
    // The network layer reads no further ahead of the cap check than this.
    reply->setReadBufferSize(kReadBufferBytes);
    // The transfer time-out only notices silence; a trickle ends here. The timer dies with the
    // reply, and the abort reaches replyFinished as a failure.
    QTimer::singleShot(kDeadlineMs, reply, [reply] { reply->abort(); });
    m_urlConnection = reply;
    m_isLoading = true;
    connect(reply, &QNetworkReply::metaDataChanged, this, &PstNetworkService::replyMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &PstNetworkService::replyReadyRead);
    connect(reply, &QNetworkReply::finished, this, &PstNetworkService::replyFinished);
}

void PstNetworkService::cancel() {
    if (QNetworkReply* reply = m_urlConnection) {
        m_urlConnection.clear();
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void PstNetworkService::clean() {
    cancel();
    m_receivedData.clear();
    m_expectedLength = -1;
    m_dowloadProgress = 0;
    m_isLoading = false;
}

void PstNetworkService::failedWithReason(const QString& reason) {
    clean();
    if (m_delegate != nullptr) {
        m_delegate->networkSeriviceRequestDidFailLoad(this, reason);
    }
}

void PstNetworkService::replyMetaDataChanged() {
    QNetworkReply* reply = m_urlConnection;
    if (reply == nullptr) {
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return;
    }
    if (status.toInt() >= 400) {
        failedWithReason(QStringLiteral("Network status error!"));
        return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid()) {
        failedWithReason(QStringLiteral("Invalid url"));
        return;
    }
    m_expectedLength = length.toLongLong();
    if (m_expectedLength > kMaxAnswerBytes) {
        failedWithReason(QStringLiteral("Invalid url"));
    }
}

void PstNetworkService::replyReadyRead() {
    QNetworkReply* reply = m_urlConnection;
    if (reply == nullptr) {
        return;
    }
    const QByteArray chunk = reply->read(kMaxAnswerBytes + 1 - m_receivedData.size());
    m_receivedData.append(chunk);
    if (m_receivedData.size() > kMaxAnswerBytes) {
        failedWithReason(QStringLiteral("Invalid url"));
        return;
    }
    m_dowloadProgress = m_expectedLength > 0 ? static_cast<float>(m_receivedData.size()) /
                                                   static_cast<float>(m_expectedLength)
                                             : 0.0F;
    if (m_delegate != nullptr) {
        m_delegate->networkSeriviceRequestDidReceiveData(this, chunk, m_dowloadProgress);
    }
}

void PstNetworkService::replyFinished() {
    QNetworkReply* reply = m_urlConnection;
    if (reply == nullptr) {
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        failedWithReason(reply->errorString());
        return;
    }
    replyReadyRead();
    if (m_urlConnection == nullptr) {
        return;  // the last chunk failed the request
    }
    const QByteArray answer = m_receivedData;
    clean();
    if (m_delegate != nullptr) {
        m_delegate->networkSeriviceRequestDidFinishLoad(this, answer);
    }
}

bool PstNetworkService::isServiceConfigured() {
    return !QUrl(serviceBaseAddress()).host().endsWith(QLatin1String(".invalid"));
}

QString PstNetworkService::serviceKey() {
    return QStringLiteral(PELMORA_PHOTO_SERVICE_KEY);
}

QString PstNetworkService::serviceBaseAddress() {
    const QString overridden = qEnvironmentVariable("PELMORA_PHOTO_SERVICE_URL");
    QString base = overridden.isEmpty() ? QStringLiteral(PELMORA_PHOTO_SERVICE_URL) : overridden;
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    return base;
}

QString PstNetworkService::getRequestUrlToServer(const QString& pathAndQuery, const QString& userId,
                                                 const QString& language) {
    return getSystemRequestUrlToServer(
        QStringLiteral("%1&uid=%2&langType=%3")
            .arg(pathAndQuery, userId.isEmpty() ? QStringLiteral("0") : userId, language));
}

QString PstNetworkService::getSystemRequestUrlToServer(const QString& pathAndQuery) {
    return QStringLiteral("%1%2&signature=%3")
        .arg(serviceBaseAddress(), pathAndQuery, signatureUrlKey(pathAndQuery, serviceKey()));
}

QString PstNetworkService::signatureUrlKey(const QString& text, const QString& key) {
    const QByteArray keyBytes =
        QByteArray::fromBase64(key.toLatin1(), QByteArray::Base64UrlEncoding);
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(text.toUtf8(), keyBytes, QCryptographicHash::Sha1)
            .toBase64(kWebSafe));
}

QString PstNetworkService::webSafeBase64StringWithAES256EncryptKey(const QString& text,
                                                                   const QString& key) {
    const std::optional<QByteArray> cipher = PstDataAes::AES256EncryptWithKey(text.toUtf8(), key);
    return cipher ? QString::fromLatin1(cipher->toBase64(kWebSafe)) : QString();
}

QString PstNetworkService::encodedQueryValue(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString PstNetworkService::preferredLanguage() {
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QStringLiteral("en") : languages.first();
}
