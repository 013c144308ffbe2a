/*
 * Shows one pack's resources as a grid, several items to a table row, and downloads and installs
 * one resource at a time. A download button sends its row and slot to
 * didClickDownloadButtonWithRowAtIndex, which marks the item and starts m_dlService. The service
 * callbacks update the item's progress, then hand the body to an RpkResourceInstaller whose
 * signals drive the bar and the final state. Each cell's look is rebuilt on every reloadData from
 * the item's progress and the installed-resource index. The cover view, m_dlService's userInfo and
 * m_installer together mark a download or install as running, and cancel() clears all three before
 * leaving.
 */
#include "download/screens/RpkResourceListController.h"

#include <algorithm>

#include "download/face/RpkDownloadUtil.h"
#include "download/install/RpkResourceInstaller.h"
#include "download/net/DownloadBatchDO.h"
#include "download/net/RpkDownloadService.h"
#include "download/net/RpkDownloader.h"
#include "download/net/RpkServerProtocol.h"
#include "download/screens/DLCustomProgressView.h"
#include "download/screens/DownloadImageView.h"
#include "download/screens/DownloadItemCell.h"
#include "download/screens/RpkResourceBatchController.h"
#include "download/store/DownloadItemDO.h"
#include "download/store/EncodedDownloadImage.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/services/RemoteImageLoader.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

// The interface file: the sort control under the top bar, the grid below it, and the cover over
// the grid.
const QRectF kSortFrame(10, 50, 300, 30);
// Where the grid starts. The table is framed from here to the bottom of the root view, below the
// top bar and the sort control.
constexpr qreal kGridTop = 86;
const QColor kActiveStatusColor = QColor::fromRgbF(0.2F, 0.2F, 0.2F);
const QColor kDoneStatusColor = QColor::fromRgbF(0.5F, 0.5F, 0.5F);

}  // namespace

// m_dlService is parented to this controller, and the controller is its delegate, so its progress,
// finish and failure callbacks arrive here.
RpkResourceListController::RpkResourceListController(QObject* parent)
    : RpkResourceDownloadController(parent), m_dlService(new RpkDownloadService(this)) {
    m_dlService->setDelegate(this);
}

// Stops any running resource download before the controller goes. m_installer is owned here and
// deleted, which ends a running install with it.
RpkResourceListController::~RpkResourceListController() {
    m_dlService->downloader()->cancel();
    delete m_installer;
}

void RpkResourceListController::setBatchController(RpkResourceBatchController* controller) {
    m_batchController = controller;
}

void RpkResourceListController::loadView() {
    RpkResourceDownloadController::loadView();
    View* root = view();
    const QRectF area = root->bounds();
    // Fixes the table to the area below kGridTop; the cover view below copies this frame, so this
    // must come first.
    tableView()->setFrame(QRectF(0, kGridTop, area.width(), area.height() - kGridTop));

    m_sortControl = new SegmentedControl({localizedString(QStringLiteral("ResourceSort_New")),
                                          localizedString(QStringLiteral("ResourceSort_Hot")),
                                          localizedString(QStringLiteral("ResourceSort_Rate"))});
    m_sortControl->setSegmentedControlStyle(SegmentedControlStyle::Bar);
    m_sortControl->setFrame(kSortFrame);
    // Segment 0 is selected at start, so segmentChanged asks for sort 0 until the user picks
    // another.
    m_sortControl->setSelectedSegmentIndex(0);
    root->addSubview(m_sortControl);

    // Clear, but it takes the touches meant for the grid while a download runs.
    m_coverView = new View(tableView()->frame());
    m_coverView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // The colour has an alpha of 1 out of 255.
    m_coverView->setBackgroundColor(QColor(0, 0, 0, 1));
    m_coverView->setHidden(true);
    root->addSubview(m_coverView);
}

void RpkResourceListController::viewDidLoad() {
    RpkResourceDownloadController::viewDidLoad();
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // The screen draws its own top bar and back button, so the navigation bar is hidden.
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    backgroundView()->setImage(
        style.getStyledImageWithTypeWithType(QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
    topbarView()->setImage(style.getStyledImage(QStringLiteral("FacTopBar/fa_sl_bg")));
    backButton()->setImageForState(style.getStyledImage(QStringLiteral("FacTopBar/fa_back_btn")),
                                   ControlState::Normal);
    // Back goes through cancel(), which stops a running download or install before the screen is
    // popped.
    backButton()->addTarget(
        this, [this] { cancel(); }, ControlEvent::TouchUpInside);
    // m_sortControl is created in loadView, so that must have run before this line.
    m_sortControl->addTarget(
        this, [this] { segmentChanged(); }, ControlEvent::ValueChanged);
    titleLabel()->setText(localizedString(QStringLiteral("Resources List")));
}

int RpkResourceListController::calculateNumberOfLines() {
    // Rounds up so that a partial last row still gets a line. With 7 items and 3 per row this
    // gives (7 + 2) / 3 = 3 lines.
    return int((m_dataArray.size() + DownloadItemCell::kItemsPerRow - 1) /
               DownloadItemCell::kItemsPerRow);
}

TableViewCell* RpkResourceListController::makeDataCell() {
    auto* cell = new DownloadItemCell(TableViewCellStyle::Default, kDataCellIdentifier);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
}

void RpkResourceListController::makeDownloadCellInTableAtIndex(TableViewCell* cell,
                                                               TableView* table, int row) {
    // Any cell that is not a DownloadItemCell is left untouched.
    auto* itemCell = qobject_cast<DownloadItemCell*>(cell);
    if (!itemCell) {
        return;
    }
    itemCell->setSelectionStyle(TableViewCellSelectionStyle::None);
    itemCell->textLabel()->setText(QString());
    for (int k = 0; k < DownloadItemCell::kItemsPerRow; ++k) {
        DownloadImageView* view = itemCell->itemView(k);
        // Flat index into m_dataArray. With 3 per row, row 2 slot 1 is item 7; slots past the end
        // of the data are hidden.
        const qsizetype at = qsizetype(row) * DownloadItemCell::kItemsPerRow + k;
        if (at >= m_dataArray.size()) {
            view->setHidden(true);
            continue;
        }
        view->setHidden(false);
        // Row and slot are stored on the view so a button click can report them back to
        // didClickDownloadButtonWithRowAtIndex.
        view->setRow(row);
        view->setIndex(k);
        decorateCellImageViewWithItem(view, *m_dataArray.at(at));
    }
}

void RpkResourceListController::makeLoadMoreCellInTableAtIndex(TableViewCell* cell,
                                                               TableView* table, int index) {
    RpkResourceDownloadController::makeLoadMoreCellInTableAtIndex(cell, table, index);
    // A fresh background image view is made on each call and replaces the cell's previous one.
    auto* background = new ImageView(
        RpkDownloadUtil::getUIImageByNameAndType(QStringLiteral("xja_bg"), QStringLiteral("png")));
    background->setContentMode(ContentMode::Center);
    cell->setBackgroundView(background);
}

RpkResourceListController::ItemState RpkResourceListController::alreadyDownloaded(
    const DownloadItemDO& item) {
    // Any progress strictly between 0 and 1 counts as Downloading and wins over the index. At 0 or
    // 1 the state comes only from whether the installed list holds the same resId.
    if (item.dlProgress() > 0 && item.dlProgress() < 1) {
        return ItemState::Downloading;
    }
    for (const std::shared_ptr<EncodedDownloadImage>& entry :
         *RpkDownloadUtil::getDownloadedImageList()) {
        if (entry->resId() == item.resId()) {
            return ItemState::Downloaded;
        }
    }
    return ItemState::NotDownloaded;
}

void RpkResourceListController::decorateCellImageViewWithItem(DownloadImageView* view,
                                                              const DownloadItemDO& item) {
    // Loads the icon from the item's address and shows the placeholder image until it arrives.
    RemoteImageLoader::shared().setImageWithUrl(
        view->iconView(), item.iconUrl(),
        RpkDownloadUtil::getUIImageByNameAndType(QStringLiteral("nw_ic"), QStringLiteral("png")));
    view->setDelegate(this);
    Button* button = view->downloadButton();
    Label* status = view->statusLabel();
    // Each state sets the button's visibility and enablement, the bar's visibility and the status
    // text. Only NotDownloaded leaves the button enabled.
    switch (alreadyDownloaded(item)) {
        case ItemState::Downloading:
            button->setHidden(false);
            button->setEnabled(false);
            view->progressView()->setHidden(false);
            status->setText(localizedString(QStringLiteral("Downloading")));
            status->setTextColor(kActiveStatusColor);
            break;
        case ItemState::Downloaded:
            button->setHidden(true);
            button->setEnabled(false);
            view->progressView()->setHidden(true);
            status->setText(localizedString(QStringLiteral("Downloaded")));
            status->setTextColor(kDoneStatusColor);
            break;
        case ItemState::NotDownloaded:
            button->setHidden(false);
            button->setEnabled(true);
            view->progressView()->setHidden(false);
            status->setText(localizedString(QStringLiteral("DownloadNow")));
            status->setTextColor(kActiveStatusColor);
            break;
    }
    view->progressView()->setProgress(item.dlProgress());
}

void RpkResourceListController::didClickDownloadButtonWithRowAtIndex(int row, int index) {
    // The same flat index as in makeDownloadCellInTableAtIndex, computed before the guard so the
    // guard can check it against the data size.
    const qsizetype at = qsizetype(row) * DownloadItemCell::kItemsPerRow + index;
    // Ignores out-of-range taps and any tap while a download is loading or an install is under
    // way, which keeps to one at a time.
    if (row < 0 || index < 0 || index >= DownloadItemCell::kItemsPerRow ||
        at >= m_dataArray.size() || m_dlService->downloader()->isLoading() || m_installer) {
        return;
    }
    const std::shared_ptr<DownloadItemDO> item = m_dataArray.at(at);
    // kStartProgress lies between 0 and 1, so the reload right after shows the item as
    // Downloading, with its button disabled, before any data arrives.
    item->setDlProgress(kStartProgress);
    // The service carries the item, and each callback reads it back from userInfo.
    m_dlService->setUserInfo(item);
    showWaitingView();
    tableView()->reloadData();
    m_dlService->startWithUrl(item->dlUrl());
}

void RpkResourceListController::downloadServiceRequestDidReceiveDataProgress(
    RpkDownloadService* service, const QByteArray& chunk, float progress) {
    // Progress is applied only while an item is attached. The table is reloaded either way.
    if (const std::shared_ptr<DownloadItemDO> item = service->userInfo()) {
        item->setDlProgress(progress);
    }
    tableView()->reloadData();
}

void RpkResourceListController::downloadServiceRequestDidFinishLoad(RpkDownloadService* service,
                                                                    const QByteArray& body) {
    const std::shared_ptr<DownloadItemDO> item = service->userInfo();
    // With no item attached, nothing is installed and only the cover is lifted.
    if (!item) {
        dismissWaitingView();
        return;
    }
    // The request is over; the install checks the pictures on the picture pool while the grid
    // stays covered and the back button cancels it.
    service->setUserInfo(nullptr);
    // Any earlier installer is deleted before it is replaced.
    delete m_installer;
    m_installer = new RpkResourceInstaller(item, body, this);
    connect(m_installer, &RpkResourceInstaller::progressed, this, [this, item](float progress) {
        // Keeps the bar between 0.05 and 0.99 during the check, so the item stays Downloading. A
        // report of 1.0 shows as 0.99 and a report of 0 shows as 0.05.
        item->setDlProgress(std::clamp(progress, kStartProgress, kCheckedProgress));
        tableView()->reloadData();
    });
    connect(m_installer, &RpkResourceInstaller::finished, this,
            [this, item](const RpkResourceInstaller::Result& stored) {
                // deleteLater, because this runs inside the installer's own signal, and the sender
                // must not be destroyed while it emits.
                m_installer->deleteLater();
                m_installer = nullptr;
                // A failed install goes through downloadFailed, which resets progress to 0 and
                // lifts the cover.
                if (!stored.ok) {
                    downloadFailed(item);
                    return;
                }
                // Progress 1 ends the Downloading state. From here the cell shows Downloaded only
                // if the installed list holds this resId.
                item->setDlProgress(1.0F);
                dismissWaitingView();
                tableView()->reloadData();
            });
    // Restarts the bar at kStartProgress for the check phase, after the download had pushed it
    // towards 1.
    item->setDlProgress(kStartProgress);
    tableView()->reloadData();
    m_installer->start();
}

void RpkResourceListController::downloadServiceRequestDidFailLoadReason(RpkDownloadService* service,
                                                                        const QByteArray& response,
                                                                        const QString& reason) {
    log(QStringLiteral("Resource download failed: %1").arg(reason));
    const std::shared_ptr<DownloadItemDO> item = service->userInfo();
    // Detaches the item before reporting, so later callbacks find no item.
    service->setUserInfo(nullptr);
    downloadFailed(item);
}

void RpkResourceListController::downloadFailed(const std::shared_ptr<DownloadItemDO>& item) {
    auto* alert = new AlertView(localizedString(QStringLiteral("Download Failed!")), QString(),
                                nullptr, localizedString(QStringLiteral("OK")), {});
    alert->show();
    if (item) {
        // Progress 0 returns the item to NotDownloaded, unless the index already lists it.
        item->setDlProgress(0);
    }
    tableView()->reloadData();
    dismissWaitingView();
}

void RpkResourceListController::requestDidFinishLoad(const QByteArray& body) {
    // The base class handles the body first; lastAnswer() is read only after it has run.
    RpkResourceDownloadController::requestDidFinishLoad(body);
    if (lastAnswer()) {
        // New resources are appended, so further pages add to the list. Clearing goes through
        // clearDataArray.
        m_dataArray.append(RpkServerProtocol::readResources(*lastAnswer()));
    }
    tableView()->reloadData();
}

void RpkResourceListController::requestDidFailLoadReason(const QByteArray& response,
                                                         const QString& reason) {
    RpkResourceDownloadController::requestDidFailLoadReason(response, reason);
    log(QStringLiteral("Resource list request failed: %1").arg(reason));
    auto* alert = new AlertView(localizedString(QStringLiteral("Network Error!")), QString(),
                                nullptr, localizedString(QStringLiteral("OK")), {});
    alert->show();
    // A failed list request leaves the screen through cancel().
    cancel();
}

void RpkResourceListController::segmentChanged() {
    const int segment = m_sortControl ? m_sortControl->selectedSegmentIndex() : 0;
    // Segment 0 maps to sort 0 and segment 1 to sort 1. Any other index, including -1 when nothing
    // is selected, maps to 2.
    const int sort = segment == 0 ? 0 : segment == 1 ? 1 : 2;
    const QString request = RpkServerProtocol::resourceListRequest(
        RpkServerProtocol::baseAddress(),
        m_batchDO ? RpkServerProtocol::formatValue(m_batchDO->restype()) : QString(), sort,
        m_batchDO ? RpkServerProtocol::formatValue(m_batchDO->batchId()) : QString());
    showDownloadViewWithUrl(request);
    tableView()->reloadData();
}

void RpkResourceListController::showWaitingView() {
    if (m_coverView) {
        m_coverView->setHidden(false);
    }
}

void RpkResourceListController::dismissWaitingView() {
    if (m_coverView) {
        m_coverView->setHidden(true);
    }
}

void RpkResourceListController::cancel() {
    // Nothing is stored for a download that the user walked away from, nor for one whose pictures
    // are being checked.
    m_dlService->downloader()->cancel();
    if (m_installer) {
        m_installer->cancel();
        m_installer->deleteLater();
        m_installer = nullptr;
    }
    m_dlService->setUserInfo(nullptr);
    downloader()->cancel();
    if (NavigationController* navigation = navigationController()) {
        // Pops only when this controller is on top, so another screen pushed above it is not
        // removed.
        if (navigation->topViewController() == this) {
            navigation->popViewControllerAnimated(true);
        }
    }
}
