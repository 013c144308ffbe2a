// RpkDownloadSetting: the resource-pack module's process-wide state: the in-memory installed-
// resource index and the module's loading window. The index is read from its file on first access
// and then kept; it is read again only when the index file's location changes (a new sandbox, as
// tests make). Only RpkDownloadUtil changes the index, and it writes the file before it changes
// the list. Main thread only, apart from the first call of sharedManager.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class DLPubLoadingView;
class EncodedDownloadImage;

class RpkDownloadSetting {
public:
    using ImageItemList = QList<std::shared_ptr<EncodedDownloadImage>>;

    // The single instance, made on first use (thread-safe).
    static RpkDownloadSetting& sharedManager();

    // The in-memory index itself (shared, not copied).
    std::shared_ptr<ImageItemList> imageItemList();
    DLPubLoadingView* publoadingView();

    RpkDownloadSetting(const RpkDownloadSetting&) = delete;
    RpkDownloadSetting& operator=(const RpkDownloadSetting&) = delete;

private:
    RpkDownloadSetting() = default;

    std::shared_ptr<ImageItemList> m_imageItemList;
    QString m_loadedFrom;
    QPointer<DLPubLoadingView> m_publoadingView;
};
