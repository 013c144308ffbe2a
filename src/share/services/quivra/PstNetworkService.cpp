/*
 * Runs one GET at a time for the photo service, turns the bounded reply's head, body and finish
 * signals into delegate calls, and builds and signs the service's URLs in its static helpers. A
 * request starts in requestWithUrl. The head is then checked for status and length, each body
 * chunk is reported with its progress, and the finished body is handed over. Every failure goes
 * through failedWithReason. Both endings reset the state before the delegate is called, so the
 * delegate may start another request or drop the service from inside its callback.
 */
#include "share/services/quivra/PstNetworkService.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QUrl>

#include <chrono>

#include "platform/http/BoundedReply.h"
#include "share/transport/PstDataAes.h"
#include "share/transport/PstOAuthFetcher.h"

namespace {

// This is the web-safe alphabet with the '=' padding kept: a 20-byte HMAC-SHA1 becomes 28
// characters ending in one '='.
constexpr auto kWebSafe = QByteArray::Base64UrlEncoding | QByteArray::KeepTrailingEquals;

}  // namespace

PstNetworkService::PstNetworkService(QObject* parent) : QObject(parent) {}

PstNetworkService::~PstNetworkService() {
    // Aborts any running reply so none of its signals reach a service that is being destroyed.
    cancel();
}

void PstNetworkService::requestWithUrl(const QString& url) {
    clean();
    if (url.isEmpty()) {
        // The delegate hears of this failure before requestWithUrl returns.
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
    auto* answer = platform::BoundedReply::get(
        request, {kMaxAnswerBytes, std::chrono::milliseconds(kDeadlineMs), kReadBufferBytes}, this);
    m_urlConnection = answer;
    m_isLoading = true;
    connect(answer, &platform::BoundedReply::headReceived, this,
            &PstNetworkService::replyHeadReceived);
    connect(answer, &platform::BoundedReply::bodyReceived, this,
            &PstNetworkService::replyBodyReceived);
    connect(answer, &platform::BoundedReply::finished, this, &PstNetworkService::replyFinished);
}

void PstNetworkService::cancel() {
    // The pointer is cleared before the abort, so any signal the abort emits finds no connection
    // and the reply handlers return without reporting.
    if (platform::BoundedReply* answer = m_urlConnection) {
        m_urlConnection.clear();
        answer->abort();
        // Possibly from inside one of its signals.
        answer->deleteLater();
    }
}

void PstNetworkService::clean() {
    cancel();
    m_receivedData.clear();
    // -1 means no length is known yet.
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

void PstNetworkService::replyHeadReceived() {
    const platform::BoundedReply* answer = m_urlConnection;
    if (answer == nullptr) {
        return;
    }
    if (answer->status() >= 400) {
        failedWithReason(QStringLiteral("Network status error!"));
        return;
    }
    const qint64 length = answer->contentLength();
    // A reply without a length is refused, so the progress below always has a divisor.
    if (length < 0) {
        failedWithReason(QStringLiteral("Invalid url"));
        return;
    }
    m_expectedLength = length;
}

void PstNetworkService::replyBodyReceived(qint64 from) {
    const platform::BoundedReply* answer = m_urlConnection;
    if (answer == nullptr) {
        return;
    }
    // body() holds every byte so far, and from is where the new ones start: 300 bytes of an
    // expected 1200 give a progress of 0.25.
    m_receivedData = answer->body();
    m_dowloadProgress = m_expectedLength > 0 ? static_cast<float>(m_receivedData.size()) /
                                                   static_cast<float>(m_expectedLength)
                                             : 0.0F;
    if (m_delegate != nullptr) {
        m_delegate->networkSeriviceRequestDidReceiveData(this, m_receivedData.mid(from),
                                                         m_dowloadProgress);
    }
}

void PstNetworkService::replyFinished() {
    const platform::BoundedReply* answer = m_urlConnection;
    if (answer == nullptr) {
        return;
    }
    switch (answer->outcome()) {
        case platform::BoundedReply::Outcome::Complete:
            if (answer->status() >= 400) {
                failedWithReason(QStringLiteral("Network status error!"));
                return;
            }
            break;
        case platform::BoundedReply::Outcome::TooLarge:
            // Not one of the service's small documents.
            failedWithReason(QStringLiteral("Invalid url"));
            return;
        default:
            failedWithReason(answer->networkErrorString());
            return;
    }
    // The body is copied out before clean() cancels the reply and clears the buffers.
    const QByteArray received = answer->body();
    clean();
    if (m_delegate != nullptr) {
        m_delegate->networkSeriviceRequestDidFinishLoad(this, received);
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
    // A base ending in "//" loses both slashes, so joining it to a path that starts with "/" gives
    // a single slash.
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    return base;
}

QString PstNetworkService::getRequestUrlToServer(const QString& pathAndQuery, const QString& userId,
                                                 const QString& language) {
    // pathAndQuery must already hold its "?", since these values are added with "&"; an empty user
    // becomes "0".
    return getSystemRequestUrlToServer(
        QStringLiteral("%1&uid=%2&langType=%3")
            .arg(pathAndQuery, userId.isEmpty() ? QStringLiteral("0") : userId, language));
}

QString PstNetworkService::getSystemRequestUrlToServer(const QString& pathAndQuery) {
    // The signature covers only the path and query, not the base address, and it is appended last.
    return QStringLiteral("%1%2&signature=%3")
        .arg(serviceBaseAddress(), pathAndQuery, signatureUrlKey(pathAndQuery, serviceKey()));
}

QString PstNetworkService::signatureUrlKey(const QString& text, const QString& key) {
    // The key's decoded bytes, not its characters, are the HMAC key.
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
    // Everything except unreserved characters is escaped: "a&b=c" becomes "a%26b%3Dc".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString PstNetworkService::preferredLanguage() {
    const QStringList languages = QLocale::system().uiLanguages();
    return languages.isEmpty() ? QStringLiteral("en") : languages.first();
}
