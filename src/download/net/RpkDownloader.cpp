/*
 * Fetches one URL at a time through a platform::BoundedReply, keeping the body, expected length
 * and progress in members that clean() resets. requestWithUrl replaces any running request.
 * headReceived demands a 2xx status and a Content-Length, bodyReceived copies the body so far and
 * reports each new chunk, and finished checks the outcome and the exact length before handing the
 * body on. A repeating timer demands a minimum number of new bytes per window. fail() and the end
 * of finished() drop the answer before the delegate is called, and call the delegate last.
 */
#include "download/net/RpkDownloader.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>

#include "download/net/RpkServerProtocol.h"
#include "download/store/RpkInputCheck.h"
#include "platform/http/BoundedReply.h"

namespace {

constexpr int kMaxRedirects = 5;
// What a deadline turned off amounts to: a day.
constexpr std::chrono::milliseconds kNoDeadline = std::chrono::hours(24);

}  // namespace

RpkDownloader::RpkDownloader(QObject* parent) : QObject(parent), m_rateTimer(new QTimer(this)) {
    connect(m_rateTimer, &QTimer::timeout, this, &RpkDownloader::checkRate);
}

RpkDownloader::~RpkDownloader() {
    cancel();
}

void RpkDownloader::requestWithUrl(const QString& address) {
    m_lastRequestUrl = address;
    // An empty address fails at once without cancelling, so a running request goes on.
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
    // The connection's own time-out restarts with every byte; the deadline and the rate windows
    // hold however the bytes come.
    const std::chrono::milliseconds deadline =
        m_deadlineMs > 0 ? std::chrono::milliseconds(m_deadlineMs) : kNoDeadline;
    // No parent: a callback may destroy this downloader while the answer is telling it
    // something, and the answer must outlive that call.
    auto* answer =
        platform::BoundedReply::get(request, {m_maximumBodySize, deadline, kReadBufferBytes});
    m_answer = answer;
    m_isLoading = true;
    if (m_minimumWindowBytes > 0 && m_rateWindowMs > 0) {
        m_rateTimer->start(m_rateWindowMs);
    }
    connect(answer, &platform::BoundedReply::headReceived, this, &RpkDownloader::headReceived);
    connect(answer, &platform::BoundedReply::bodyReceived, this, &RpkDownloader::bodyReceived);
    connect(answer, &platform::BoundedReply::finished, this, &RpkDownloader::finished);
}

void RpkDownloader::requestPaginationWithUrlMore(const QString& address, bool more) {
    // Example: after pages 1 and 2, `more` asks for page 3; without it the count starts again at
    // page 1.
    m_pageIndex = more ? m_pageIndex + 1 : 1;
    m_pageSize = kPageSize;
    requestWithUrl(RpkServerProtocol::pagedRequest(address, m_pageIndex, m_pageSize));
}

void RpkDownloader::cancel() {
    // The member is cleared and the signals are cut before abort, so the finished signal of the
    // abort never reaches finished(). Cancelling never tells the delegate.
    if (platform::BoundedReply* answer = m_answer) {
        m_answer = nullptr;
        disconnect(answer, nullptr, this, nullptr);
        answer->abort();
        // The answer has no parent, so it is deleted here, later, in case it is still in one of
        // its own signals.
        answer->deleteLater();
    }
    m_rateTimer->stop();
    m_isLoading = false;
}

void RpkDownloader::clean() {
    m_rateTimer->stop();
    m_windowStartBytes = 0;
    m_receivedData.clear();
    m_expectedLength = -1;
    m_dowloadProgress = 0;
    m_isLoading = false;
}

void RpkDownloader::fail(const QString& reason) {
    cancel();
    clean();
    // The delegate is called last, after all state is reset, since it may destroy this downloader.
    if (auto* delegate = m_delegate.get()) {
        delegate->requestDidFailLoadReason(QByteArray(), reason);
    }
}

void RpkDownloader::checkRate() {
    if (!m_answer) {
        return;
    }
    const qint64 received = m_receivedData.size();
    // Example: a minimum of 10000 bytes, 50000 expected and a window start of 45000 give needed =
    // 5000. Reaching only 48000 by the tick fails; with no known length the full minimum applies.
    qint64 needed = m_minimumWindowBytes;
    if (m_expectedLength >= 0) {
        needed = std::min(needed, m_expectedLength - m_windowStartBytes);
    }
    if (received - m_windowStartBytes < needed) {
        fail(kTooSlowReason);
        return;
    }
    // Each tick that passes starts the next window from the bytes held now.
    m_windowStartBytes = received;
}

void RpkDownloader::headReceived() {
    const platform::BoundedReply* answer = m_answer;
    if (!answer) {
        return;
    }
    const int code = answer->status();
    if (code < 200 || code >= 300) {
        fail(kStatusReason);
        return;
    }
    const qint64 expected = answer->contentLength();
    if (expected < 0) {
        fail(kNoLengthReason);
        return;
    }
    // One announcing more than the body limit never got here: the answer refused it.
    m_expectedLength = expected;
}

void RpkDownloader::bodyReceived(qint64 from) {
    const platform::BoundedReply* answer = m_answer;
    if (!answer || m_expectedLength < 0) {
        return;  // the status check already failed
    }
    if (answer->body().size() > m_expectedLength) {
        fail(kTooLargeReason);
        return;
    }
    // `from` is where the new bytes begin, so mid(from) is the chunk that arrived. Example: 25000
    // of 100000 gives progress 0.25, and a zero length gives 1.
    m_receivedData = answer->body();
    m_dowloadProgress =
        m_expectedLength == 0
            ? 1.0F
            : std::min(1.0F, float(double(m_receivedData.size()) / double(m_expectedLength)));
    if (auto* delegate = m_delegate.get()) {
        delegate->requestDidReceiveDataProgress(m_receivedData.mid(from), m_dowloadProgress);
    }
}

void RpkDownloader::finished() {
    platform::BoundedReply* answer = m_answer;
    if (!answer) {
        return;
    }
    using Outcome = platform::BoundedReply::Outcome;
    // OperationCanceledError is read as the transfer time-out set in requestWithUrl.
    const bool timedOut = answer->networkError() == QNetworkReply::OperationCanceledError;
    switch (answer->outcome()) {
        case Outcome::Complete:
            break;
        case Outcome::TooLarge:
            fail(kTooLargeReason);
            return;
        case Outcome::TooLate:
            fail(kDeadlineReason);
            return;
        case Outcome::CutShort:
            fail(timedOut ? QString(kTimeoutReason) : QString(kShortBodyReason));
            return;
        case Outcome::Broken:
            if (answer->networkError() == QNetworkReply::ProtocolUnknownError ||
                answer->networkError() == QNetworkReply::InsecureRedirectError) {
                fail(kRefusedUrlReason);  // a redirect the reader would not follow
                return;
            }
            fail(timedOut ? QString(kTimeoutReason) : answer->networkErrorString());
            return;
        case Outcome::Running:
        case Outcome::Unreachable:
            fail(timedOut ? QString(kTimeoutReason) : answer->networkErrorString());
            return;
    }
    // Even a complete answer needs a 2xx status, a known length and exactly that many bytes.
    // Example: a length of 1000 with 999 bytes fails as short.
    if (answer->status() < 200 || answer->status() >= 300) {
        fail(kStatusReason);
        return;
    }
    if (m_expectedLength < 0) {
        fail(kNoLengthReason);
        return;
    }
    if (answer->body().size() != m_expectedLength) {
        fail(kShortBodyReason);
        return;
    }
    // The body is copied before clean() clears the members, and the delegate comes last because it
    // may destroy this downloader.
    const QByteArray body = answer->body();
    m_answer = nullptr;
    disconnect(answer, nullptr, this, nullptr);
    answer->deleteLater();
    clean();
    if (auto* delegate = m_delegate.get()) {
        delegate->requestDidFinishLoad(body);
    }
}
