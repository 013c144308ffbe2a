#include "download/net/RpkDownloader.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "download/net/RpkServerProtocol.h"
#include "download/store/RpkInputCheck.h"

namespace {

constexpr int kMaxRedirects = 5;

}  // namespace

RpkDownloader::RpkDownloader(QObject* parent)
    : QObject(parent), m_rateTimer(new QTimer(this)), m_deadlineTimer(new QTimer(this)) {
    connect(m_rateTimer, &QTimer::timeout, this, &RpkDownloader::checkRate);
    m_deadlineTimer->setSingleShot(true);
    connect(m_deadlineTimer, &QTimer::timeout, this, [this] { fail(kDeadlineReason); });
}

RpkDownloader::~RpkDownloader() {
    cancel();
}

QNetworkAccessManager* RpkDownloader::sharedManager() {
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager;
}

void RpkDownloader::requestWithUrl(const QString& address) {
    m_lastRequestUrl = address;
    if (address.isEmpty()) {
        if (auto* delegate = m_delegate.get()) {
            delegate->requestDidFailLoadReason(QByteArray(), kEmptyUrlReason);
        }
        return;
    }
    // A busy downloader takes the new request instead of the running one.
    cancel();
    clean();
    if (!RpkInputCheck::isFetchableUrl(address)) {
        fail(kRefusedUrlReason);
        return;
    }
    QNetworkRequest request{QUrl(address, QUrl::StrictMode)};
    request.setTransferTimeout(kTimeoutMs);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    // An uncompressed answer, so the Content-Length is the length of the body that arrives.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = sharedManager()->get(request);
    // The network's thread reads no further ahead than this while the main thread is busy.
    m_reply->setReadBufferSize(kReadBufferBytes);
    m_isLoading = true;
    // The connection's own time-out restarts with every byte; these hold however bytes come.
    if (m_minimumWindowBytes > 0 && m_rateWindowMs > 0) {
        m_rateTimer->start(m_rateWindowMs);
    }
    if (m_deadlineMs > 0) {
        m_deadlineTimer->start(m_deadlineMs);
    }
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &RpkDownloader::metaDataChanged);
    connect(m_reply, &QNetworkReply::readyRead, this, &RpkDownloader::readyRead);
    connect(m_reply, &QNetworkReply::finished, this, &RpkDownloader::finished);
    connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
        if (!RpkInputCheck::isFetchableUrl(target.toString())) {
            fail(kRefusedUrlReason);
        }
    });
}

void RpkDownloader::requestPaginationWithUrlMore(const QString& address, bool more) {
    m_pageIndex = more ? m_pageIndex + 1 : 1;
    m_pageSize = kPageSize;
    requestWithUrl(RpkServerProtocol::pagedRequest(address, m_pageIndex, m_pageSize));
}

void RpkDownloader::cancel() {
    if (QNetworkReply* reply = m_reply) {
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    m_rateTimer->stop();
    m_deadlineTimer->stop();
    m_isLoading = false;
}

void RpkDownloader::clean() {
    m_rateTimer->stop();
    m_deadlineTimer->stop();
    m_windowStartBytes = 0;
    m_receivedData.clear();
    m_expectedLength = -1;
    m_hasResponse = false;
    m_dowloadProgress = 0;
    m_isLoading = false;
}

void RpkDownloader::fail(const QString& reason) {
    cancel();
    clean();
    if (auto* delegate = m_delegate.get()) {
        delegate->requestDidFailLoadReason(QByteArray(), reason);
    }
}

void RpkDownloader::checkRate() {
    if (!m_reply) {
        return;
    }
    const qint64 received = m_receivedData.size();
    qint64 needed = m_minimumWindowBytes;
    if (m_expectedLength >= 0) {
        needed = std::min(needed, m_expectedLength - m_windowStartBytes);
    }
    if (received - m_windowStartBytes < needed) {
        fail(kTooSlowReason);
        return;
    }
    m_windowStartBytes = received;
}

void RpkDownloader::metaDataChanged() {
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        return;
    }
    const int code = status.toInt();
    if (code >= 300 && code < 400 &&
        m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid()) {
        return;  // followed by the manager; the final answer comes next
    }
    m_hasResponse = true;
    if (code < 200 || code >= 300) {
        fail(kStatusReason);
        return;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    bool known = false;
    const qint64 expected = length.toLongLong(&known);
    if (!length.isValid() || !known || expected < 0) {
        fail(kNoLengthReason);
        return;
    }
    if (expected > m_maximumBodySize) {
        fail(kTooLargeReason);
        return;
    }
    m_expectedLength = expected;
}

void RpkDownloader::readyRead() {
    if (!m_hasResponse || m_expectedLength < 0) {
        return;  // a redirect's body, or the status check already failed
    }
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty()) {
        return;
    }
    if (m_receivedData.size() + chunk.size() > m_expectedLength) {
        fail(kTooLargeReason);
        return;
    }
    m_receivedData.append(chunk);
    m_dowloadProgress =
        m_expectedLength == 0
            ? 1.0F
            : std::min(1.0F, float(double(m_receivedData.size()) / double(m_expectedLength)));
    if (auto* delegate = m_delegate.get()) {
        delegate->requestDidReceiveDataProgress(chunk, m_dowloadProgress);
    }
}

void RpkDownloader::finished() {
    QNetworkReply* reply = m_reply;
    if (!reply) {
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        const QString reason = reply->error() == QNetworkReply::OperationCanceledError
                                   ? QString(kTimeoutReason)
                                   : reply->errorString();
        fail(reason);
        return;
    }
    const QPointer<RpkDownloader> self(this);
    readyRead();
    if (!self || !m_reply) {
        return;  // the last chunk failed the request, or its callback ended the downloader
    }
    if (!m_hasResponse || m_expectedLength < 0) {
        fail(kNoLengthReason);
        return;
    }
    if (m_receivedData.size() != m_expectedLength) {
        fail(kShortBodyReason);
        return;
    }
    const QByteArray body = m_receivedData;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    clean();
    if (auto* delegate = m_delegate.get()) {
        delegate->requestDidFinishLoad(body);
    }
}
