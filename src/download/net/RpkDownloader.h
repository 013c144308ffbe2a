// RpkDownloader: one HTTP GET at a time for the resource-pack module, on the main thread's event
// loop (its callbacks come from the event loop, so they go on while a table scrolls). The body is
// collected in memory; each chunk reports its progress.
//
// The answer is read through a platform::BoundedReply. A request fails, with a reason text for the
// delegate, when the address is empty or not an http or https address, when the answer's status
// is not 2xx ("Network status error!"), when a redirect leads to another address than an http or
// https one (or from https to http), when the answer has no Content-Length or announces or
// sends more than the body limit (50 MB by default, smaller for list answers; each read takes at
// most kReadBufferBytes), when the connection fails or
// nothing moves for 20 seconds, or when the body ends short of its Content-Length. A server that
// sends a byte now and then keeps the 20 seconds from passing, so a download also fails when a
// rate window passes with fewer bytes than the minimum rate asks (and the rest of the body is not
// all there), or when it still runs at its deadline. Progress never exceeds 1 and reaches exactly
// 1 on the last chunk of a complete body.
//
// `cancel` stops a running request with no callback. A new request on a busy downloader replaces
// the running one. Destroying the downloader cancels. Callbacks may destroy the downloader.
// Main thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include "download/net/RpkDownLoaderDelegate.h"
#include "platform/core/DelegatePointer.h"

class QTimer;

namespace platform {
class BoundedReply;
}

class RpkDownloader : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 20000;
    // At least 1 KiB/s, measured over windows as long as the stall time-out.
    static constexpr qint64 kMinimumWindowBytes = 20 * 1024;
    static constexpr int kRateWindowMs = kTimeoutMs;
    static constexpr int kDeadlineMs = 15 * 60 * 1000;
    static constexpr qint64 kMaxDownloadBytes = 50LL * 1024 * 1024;
    static constexpr qint64 kReadBufferBytes = 256 * 1024;
    static constexpr int kPageSize = 12;

    // The reason texts.
    static constexpr QLatin1String kEmptyUrlReason{"--Requst url is empty--"};
    static constexpr QLatin1String kRefusedUrlReason{"--Requst url is not http or https--"};
    static constexpr QLatin1String kStatusReason{"Network status error!"};
    static constexpr QLatin1String kNoLengthReason{"Server error: answer without Content-Length"};
    static constexpr QLatin1String kTooLargeReason{"Server error: answer larger than allowed"};
    static constexpr QLatin1String kShortBodyReason{"Server error: answer shorter than announced"};
    static constexpr QLatin1String kTimeoutReason{"The request timed out."};
    static constexpr QLatin1String kTooSlowReason{"The download is too slow."};
    static constexpr QLatin1String kDeadlineReason{"The download took too long."};

    explicit RpkDownloader(QObject* parent = nullptr);
    ~RpkDownloader() override;

    // Not retained; a delegate that is a QObject is forgotten when destroyed.
    RpkDownLoaderDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(RpkDownLoaderDelegate* delegate) { m_delegate.reset(delegate); }

    // The largest body accepted (announced or received); kMaxDownloadBytes by default.
    qint64 maximumBodySize() const { return m_maximumBodySize; }
    void setMaximumBodySize(qint64 bytes) { m_maximumBodySize = bytes; }
    // Each `windowMs` of a request must bring `bytes` (or the rest of the body); 0 bytes turns
    // the check off. For requests started from now on.
    void setMinimumRate(qint64 bytes, int windowMs) {
        m_minimumWindowBytes = bytes;
        m_rateWindowMs = windowMs;
    }
    // The longest a request may run; 0 leaves a day. For requests started from now on.
    void setDeadline(int msec) { m_deadlineMs = msec; }

    void requestWithUrl(const QString& address);
    void downloadWithUrl(const QString& address) { requestWithUrl(address); }
    // A list page: `more` asks for the page after the last one, otherwise page 1.
    void requestPaginationWithUrlMore(const QString& address, bool more);
    // Stops the running request; no callback follows. Nothing happens when idle.
    void cancel();
    // Forgets body and response; progress 0, not loading.
    void clean();

    int pageIndex() const { return m_pageIndex; }
    int pageSize() const { return m_pageSize; }
    bool isLoading() const { return m_isLoading; }
    float dowloadProgress() const { return m_dowloadProgress; }
    QByteArray receivedData() const { return m_receivedData; }
    // The address of the last request, for tests and logs.
    QString lastRequestUrl() const { return m_lastRequestUrl; }

private:
    void headReceived();
    void bodyReceived(qint64 from);
    void finished();
    // A rate window ended: fails the request when it brought too little.
    void checkRate();
    // Cancels, cleans and tells the delegate.
    void fail(const QString& reason);

    platform::DelegatePointer<RpkDownLoaderDelegate> m_delegate;
    QPointer<platform::BoundedReply> m_answer;
    QTimer* m_rateTimer;
    qint64 m_windowStartBytes = 0;  // body received when the current rate window began
    QByteArray m_receivedData;
    qint64 m_expectedLength = -1;
    qint64 m_maximumBodySize = kMaxDownloadBytes;
    qint64 m_minimumWindowBytes = kMinimumWindowBytes;
    int m_rateWindowMs = kRateWindowMs;
    int m_deadlineMs = kDeadlineMs;
    int m_pageIndex = 0;
    int m_pageSize = 0;
    bool m_isLoading = false;
    float m_dowloadProgress = 0;
    QString m_lastRequestUrl;
};
