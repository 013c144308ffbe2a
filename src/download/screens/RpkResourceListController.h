// RpkResourceListController: the second screen of the download dialog, the resources of one pack,
// three to a 130-point row, each with its icon, a download button, a progress bar and a status
// ("DownloadNow", "Downloading", "Downloaded"). A download button fetches that one resource,
// RpkResourceInstaller stores and records it, and the item then shows as downloaded; the state is
// derived from the item's progress and the index, never stored. One download runs at a time: a
// cover view blocks the grid meanwhile. A failed download, store or unpack shows
// "Download Failed!" and leaves the item not downloaded; a failed list request shows
// "Network Error!" and goes back to the pack list. While a downloaded resource's pictures are
// checked (on the picture pool), its bar shows the check's progress and the screen answers. The
// sort control reloads the list in another order. Leaving the screen cancels a running download
// or check; nothing is stored then.
// Main thread only.
#pragma once

#include <QList>
#include <QPointer>

#include <memory>

#include "download/net/DownloadServiceDelegate.h"
#include "download/screens/DownloadImageViewDelegate.h"
#include "download/screens/RpkResourceDownloadController.h"
#include "platform/ui/SegmentedControl.h"

class DownloadBatchDO;
class DownloadImageView;
class DownloadItemDO;
class RpkDownloadService;
class RpkResourceInstaller;
class RpkResourceBatchController;

class RpkResourceListController : public RpkResourceDownloadController,
                                  public DownloadServiceDelegate,
                                  public DownloadImageViewDelegate {
    Q_OBJECT
public:
    enum class ItemState { NotDownloaded = 0, Downloading = 1, Downloaded = 2 };

    static constexpr qreal kRowHeight = 130;
    static constexpr float kStartProgress = 0.05F;
    // While the pictures of a downloaded resource are checked, its bar shows how far the check is,
    // short of the end.
    static constexpr float kCheckedProgress = 0.99F;

    explicit RpkResourceListController(QObject* parent = nullptr);
    ~RpkResourceListController() override;

    std::shared_ptr<DownloadBatchDO> batchDO() const { return m_batchDO; }
    void setBatchDO(std::shared_ptr<DownloadBatchDO> batch) { m_batchDO = std::move(batch); }
    RpkResourceBatchController* batchController() const { return m_batchController; }
    void setBatchController(RpkResourceBatchController* controller);
    RpkDownloadService* dlService() const { return m_dlService; }
    platform::View* coverView() const { return m_coverView; }
    platform::SegmentedControl* sortControl() const { return m_sortControl; }
    const QList<std::shared_ptr<DownloadItemDO>>& dataArray() const { return m_dataArray; }

    int calculateNumberOfLines() override;
    QString getCellClassName() const override { return QStringLiteral("DownloadItemCell"); }
    void didClickDownloadButtonWithRowAtIndex(int row, int index) override;
    void segmentChanged();
    static ItemState alreadyDownloaded(const DownloadItemDO& item);
    void decorateCellImageViewWithItem(DownloadImageView* view, const DownloadItemDO& item);
    void showWaitingView();
    void dismissWaitingView();
    // Back to the pack list; a running download is cancelled.
    void cancel();

    void makeDownloadCellInTableAtIndex(platform::TableViewCell* cell, platform::TableView* table,
                                        int index) override;
    void makeLoadMoreCellInTableAtIndex(platform::TableViewCell* cell, platform::TableView* table,
                                        int index) override;
    void requestDidFinishLoad(const QByteArray& body) override;
    void requestDidFailLoadReason(const QByteArray& response, const QString& reason) override;
    void downloadServiceRequestDidFailLoadReason(RpkDownloadService* service,
                                                 const QByteArray& response,
                                                 const QString& reason) override;
    void downloadServiceRequestDidFinishLoad(RpkDownloadService* service,
                                             const QByteArray& body) override;
    void downloadServiceRequestDidReceiveDataProgress(RpkDownloadService* service,
                                                      const QByteArray& chunk,
                                                      float progress) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    int dataCount() const override { return int(m_dataArray.size()); }
    void clearDataArray() override { m_dataArray.clear(); }
    platform::TableViewCell* makeDataCell() override;
    qreal dataRowHeight() const override { return kRowHeight; }

private:
    void downloadFailed(const std::shared_ptr<DownloadItemDO>& item);

    std::shared_ptr<DownloadBatchDO> m_batchDO;
    QPointer<platform::View> m_coverView;
    RpkDownloadService* m_dlService;
    QPointer<RpkResourceBatchController> m_batchController;
    QPointer<platform::SegmentedControl> m_sortControl;
    QList<std::shared_ptr<DownloadItemDO>> m_dataArray;
    // The install under way, whose pictures are being checked.
    RpkResourceInstaller* m_installer = nullptr;
};
