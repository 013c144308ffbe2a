/*
 * Keeps the module's lazily made singleton, which caches the installed-resource index read from
 * its file and holds one loading view. imageItemList answers the cached list while indexFilePath
 * stays the same; a new location replaces the shared list, so a list taken earlier keeps the old
 * entries. publoadingView makes a new view whenever the last one was destroyed, since the QPointer
 * then reads null.
 */
#include "download/face/RpkDownloadSetting.h"

#include <QCoreApplication>
#include <QFile>

#include <mutex>

#include "download/face/RpkDownloadUtil.h"
#include "download/screens/DLPubLoadingView.h"
#include "download/store/EncodedDownloadImage.h"
#include "download/store/RpkIndexArchive.h"
#include "platform/core/Log.h"

RpkDownloadSetting& RpkDownloadSetting::sharedManager() {
    // The instance is made with new and not deleted here, so it lasts as long as the process.
    static std::mutex lock;
    static RpkDownloadSetting* instance = nullptr;
    const std::lock_guard guard(lock);
    if (!instance) {
        instance = new RpkDownloadSetting;
    }
    return *instance;
}

std::shared_ptr<RpkDownloadSetting::ImageItemList> RpkDownloadSetting::imageItemList() {
    const QString path = RpkDownloadUtil::indexFilePath();
    if (m_imageItemList && path == m_loadedFrom) {
        return m_imageItemList;
    }
    // The location is recorded before reading, so a missing, oversized or damaged file also counts
    // as loaded and is not read again until the path changes.
    m_loadedFrom = path;
    m_imageItemList = std::make_shared<ImageItemList>();
    QFile file(path);
    if (!file.exists()) {
        return m_imageItemList;
    }
    // Bounded before it is read and decoded.
    if (file.size() > RpkIndexArchive::kMaxArchiveBytes || !file.open(QIODevice::ReadOnly)) {
        platform::log(QStringLiteral("Error: the resource index %1 cannot be read").arg(path));
        return m_imageItemList;
    }
    // At most one byte beyond the limit is read, so a file that grew after the size check is not
    // read whole.
    const QByteArray data = file.read(RpkIndexArchive::kMaxArchiveBytes + 1);
    if (std::optional<ImageItemList> entries = RpkIndexArchive::decode(data)) {
        *m_imageItemList = std::move(*entries);
    } else {
        platform::log(
            QStringLiteral("Error: the resource index %1 is damaged; starting empty").arg(path));
    }
    return m_imageItemList;
}

DLPubLoadingView* RpkDownloadSetting::publoadingView() {
    if (!m_publoadingView) {
        // Owned by the application object, so a window that goes takes only its views along.
        m_publoadingView = new DLPubLoadingView(QRectF(), QCoreApplication::instance());
    }
    return m_publoadingView;
}
