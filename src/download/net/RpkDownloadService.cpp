/*
 * Relays each callback of its own RpkDownloader to a DownloadServiceDelegate, adding itself as the
 * first argument. The downloader is a child of the service and reports to it, so the service sits
 * between the two.
 */
#include "download/net/RpkDownloadService.h"

#include "download/net/RpkDownloader.h"
#include "download/store/DownloadItemDO.h"

RpkDownloadService::RpkDownloadService(QObject* parent)
    : QObject(parent), m_downloader(new RpkDownloader(this)) {
    m_downloader->setDelegate(this);
}

// The child downloader would cancel in its own destructor too; cancelling here stops it while the
// service is still whole.
RpkDownloadService::~RpkDownloadService() {
    m_downloader->cancel();
}

void RpkDownloadService::startWithUrl(const QString& address) {
    m_downloadStarted = true;
    m_downloader->downloadWithUrl(address);
}

void RpkDownloadService::requestDidFailLoadReason(const QByteArray& response,
                                                  const QString& reason) {
    // Cleared before the delegate is told, so the delegate already reads downloadStarted() as
    // false. A finished download leaves the flag true.
    m_downloadStarted = false;
    if (auto* delegate = m_delegate.get()) {
        delegate->downloadServiceRequestDidFailLoadReason(this, response, reason);
    }
}

void RpkDownloadService::requestDidFinishLoad(const QByteArray& body) {
    if (auto* delegate = m_delegate.get()) {
        delegate->downloadServiceRequestDidFinishLoad(this, body);
    }
}

void RpkDownloadService::requestDidReceiveDataProgress(const QByteArray& chunk, float progress) {
    if (auto* delegate = m_delegate.get()) {
        delegate->downloadServiceRequestDidReceiveDataProgress(this, chunk, progress);
    }
}
