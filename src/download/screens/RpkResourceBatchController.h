// RpkResourceBatchController: the first screen of the download dialog, the resource server's packs
// of one resource type, 66-point rows with the pack's icon (a "new" badge on packs of version 3),
// name and release date. Tapping a pack pushes its resource list. Cancel closes the dialog, and so
// does a failed list request (with the "DownloadServerError" alert); either way the tool that
// opened it is told, so it shows what was downloaded meanwhile. An answer without packs shows the
// same alert and leaves the dialog open. Main thread only.
#pragma once

#include <QList>
#include <QPointer>

#include <memory>

#include "download/face/RpkResourceBatchControllerDelegate.h"
#include "download/screens/RpkResourceDownloadController.h"
#include "platform/core/DelegatePointer.h"

class DownloadBatchDO;

class RpkResourceBatchController : public RpkResourceDownloadController {
    Q_OBJECT
public:
    static constexpr qreal kRowHeight = 66;
    static constexpr int kNewBadgeTag = 999;

    explicit RpkResourceBatchController(QObject* parent = nullptr);

    // Not retained.
    RpkResourceBatchControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(RpkResourceBatchControllerDelegate* delegate) { m_delegate.reset(delegate); }
    const QList<std::shared_ptr<DownloadBatchDO>>& dataArray() const { return m_dataArray; }

    // Sends the first pack-list request of the type at once.
    void showBatchDownloadListWithType(const QString& type);
    // Closes the dialog and tells the delegate.
    void cancel();
    void showFailedAlert();

    void makeDownloadCellInTableAtIndex(platform::TableViewCell* cell, platform::TableView* table,
                                        int index) override;
    void makeLoadMoreCellInTableAtIndex(platform::TableViewCell* cell, platform::TableView* table,
                                        int index) override;
    void didSelectDownloadCellInTableAtIndex(platform::TableView* table, int index) override;
    void requestDidFinishLoad(const QByteArray& body) override;
    void requestDidFailLoadReason(const QByteArray& response, const QString& reason) override;
    std::optional<qreal> tableViewHeightForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    int dataCount() const override { return int(m_dataArray.size()); }
    void clearDataArray() override { m_dataArray.clear(); }
    platform::TableViewCell* makeDataCell() override;
    qreal dataRowHeight() const override { return kRowHeight; }

private:
    void closeDialog();

    platform::DelegatePointer<RpkResourceBatchControllerDelegate> m_delegate;
    QList<std::shared_ptr<DownloadBatchDO>> m_dataArray;
    bool m_closed = false;
};
