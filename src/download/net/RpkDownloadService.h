// RpkDownloadService: one downloader together with the item being downloaded (`userInfo`), so the
// delegate of a file download learns which item each callback is about. `downloadStarted` is true
// from a start until a failure. Destroying the service cancels its download. Main thread only.
#pragma once

#include <QObject>

#include <memory>

#include "download/net/DownloadServiceDelegate.h"
#include "download/net/RpkDownLoaderDelegate.h"
#include "platform/core/DelegatePointer.h"

class DownloadItemDO;
class RpkDownloader;

class RpkDownloadService : public QObject, private RpkDownLoaderDelegate {
    Q_OBJECT
public:
    explicit RpkDownloadService(QObject* parent = nullptr);
    ~RpkDownloadService() override;

    RpkDownloader* downloader() const { return m_downloader; }
    std::shared_ptr<DownloadItemDO> userInfo() const { return m_userInfo; }
    void setUserInfo(std::shared_ptr<DownloadItemDO> item) { m_userInfo = std::move(item); }
    // Not retained.
    DownloadServiceDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(DownloadServiceDelegate* delegate) { m_delegate.reset(delegate); }
    bool downloadStarted() const { return m_downloadStarted; }

    void startWithUrl(const QString& address);

private:
    void requestDidFailLoadReason(const QByteArray& response, const QString& reason) override;
    void requestDidFinishLoad(const QByteArray& body) override;
    void requestDidReceiveDataProgress(const QByteArray& chunk, float progress) override;

    RpkDownloader* m_downloader;
    std::shared_ptr<DownloadItemDO> m_userInfo;
    platform::DelegatePointer<DownloadServiceDelegate> m_delegate;
    bool m_downloadStarted = false;
};
