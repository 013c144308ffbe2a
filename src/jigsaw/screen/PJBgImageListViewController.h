// PJBgImageListViewController: the collage's background picker, a grid of the thumbnails of one
// mode's backgrounds, three to a row. Its first cell opens the download dialog for the mode's
// packs; any other cell hands the background's picture to the delegate and closes the picker.
// The list is read again each time the picker comes on screen and when the download dialog
// closes, so packs downloaded meanwhile show up. Thumbnails come through the shared picture cache.
// Main thread only.
#pragma once

#include <QList>

#include "download/face/RpkResourceBatchControllerDelegate.h"
#include "jigsaw/screen/PJBgImageListViewControllerDelegate.h"
#include "jigsaw/screen/PJBkImageDO.h"
#include "platform/core/DelegatePointer.h"
#include "platform/ui/ViewController.h"
#include "shell/widgets/CrossTableViewDataSource.h"
#include "shell/widgets/CrossTableViewDelegate.h"

class CrossTableView;
namespace platform {
class Button;
class Label;
}  // namespace platform

class PJBgImageListViewController : public platform::ViewController,
                                    public CrossTableViewDataSource,
                                    public CrossTableViewDelegate,
                                    public RpkResourceBatchControllerDelegate {
    Q_OBJECT
public:
    static constexpr quint32 kColumns = 3;
    static constexpr qreal kRowHeight = 106;
    static constexpr qreal kCellSide = 100;

    explicit PJBgImageListViewController(QObject* parent = nullptr);

    int type() const { return m_type; }
    void setType(int type);
    const QList<PJBkImageDO>& allBkImages() const { return m_allBkImages; }
    PJBgImageListViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(PJBgImageListViewControllerDelegate* delegate) { m_delegate.reset(delegate); }

    CrossTableView* tableView() const { return m_tableView; }
    platform::Button* closeButton() const { return m_closeButton; }
    platform::Label* titleLabel() const { return m_titleLabel; }

    void showDownloadView();
    void viewWillAppear(bool animated) override;

    // CrossTableViewDataSource
    quint32 crossTableViewNumberOfCells(CrossTableView* grid) override;
    quint32 crossTableViewColumnsPerRow(CrossTableView* grid) override;
    CrossTableViewCell* crossTableViewCellForRowAtIndex(CrossTableView* grid,
                                                        quint32 index) override;
    // CrossTableViewDelegate
    bool hasHeightForRowAtIndex() const override { return true; }
    qreal crossTableViewHeightForRowAtIndex(CrossTableView* grid, quint32 index) override;
    bool hasDidSelectRowAtIndex() const override { return true; }
    void crossTableViewDidSelectRowAtIndex(CrossTableView* grid, quint32 index) override;
    // RpkResourceBatchControllerDelegate
    void resourceBatchControllerDidDismiss() override;

protected:
    void loadView() override;

private:
    void reloadList();

    int m_type = 0;
    QList<PJBkImageDO> m_allBkImages;
    CrossTableView* m_tableView = nullptr;
    platform::Button* m_closeButton = nullptr;
    platform::Label* m_titleLabel = nullptr;
    platform::DelegatePointer<PJBgImageListViewControllerDelegate> m_delegate;
};
