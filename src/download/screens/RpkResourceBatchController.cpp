/*
 * Shows the pack list of one resource type on top of the base's paged loading: the base parses
 * each answer and the paging flag, then this class reads the packs from lastAnswer and appends
 * them to m_dataArray. Each displayed row is styled in makeDownloadCellInTableAtIndex, and a tap
 * on a pack builds a resource-list request and pushes a RpkResourceListController. closeDialog is
 * the exit for both cancel and a failed request; m_closed makes it cancel the downloader, dismiss
 * the modal and tell the delegate once.
 */
#include "download/screens/RpkResourceBatchController.h"

#include "download/face/RpkDownloadUtil.h"
#include "download/face/RpkResourceBatchControllerDelegate.h"
#include "download/net/DownloadBatchDO.h"
#include "download/net/RpkDownloader.h"
#include "download/net/RpkServerProtocol.h"
#include "download/screens/RpkResourceListController.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/services/RemoteImageLoader.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

const QColor kSeparatorColor = QColor::fromRgbF(0.9F, 0.9F, 0.9F, 0.5F);
const QColor kOddRowColor(0, 0, 0, 77);  // black at 30 %
const QColor kLoadMoreTextColor = QColor::fromRgbF(0.9F, 0.9F, 0.9F);
// The badge's left edge sits 50 points left of the icon image's right edge, at its top; with a
// 60-point-wide image it starts at x 10.
constexpr qreal kBadgeRight = 50;
const QSizeF kBadgeSize(40, 27);

}  // namespace

RpkResourceBatchController::RpkResourceBatchController(QObject* parent)
    : RpkResourceDownloadController(parent) {}

void RpkResourceBatchController::showBatchDownloadListWithType(const QString& type) {
    // The screen width is passed truncated to a whole number.
    showDownloadViewWithUrl(RpkServerProtocol::packListRequest(RpkServerProtocol::baseAddress(),
                                                               type, int(Window::kScreenWidth)));
}

void RpkResourceBatchController::viewDidLoad() {
    // The base shows the loading window unless the answer already came, so it runs first.
    RpkResourceDownloadController::viewDidLoad();
    if (NavigationController* navigation = navigationController()) {
        navigation->setNavigationBarHidden(true);
    }
    tableView()->setSeparatorColor(kSeparatorColor);
    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    backgroundView()->setImage(
        style.getStyledImageWithTypeWithType(QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
    topbarView()->setImage(style.getStyledImage(QStringLiteral("FacTopBar/fa_sl_bg")));
    backButton()->setImageForState(style.getStyledImage(QStringLiteral("FacTopBar/fa_qx_btn")),
                                   ControlState::Normal);
    // The back button closes the whole dialog through cancel rather than popping a screen.
    backButton()->addTarget(
        this, [this] { cancel(); }, ControlEvent::TouchUpInside);
    titleLabel()->setText(localizedString(QStringLiteral("Download Resources")));
}

TableViewCell* RpkResourceBatchController::makeDataCell() {
    // Subtitle style gives the cell a detail label, used for the release date.
    return new TableViewCell(TableViewCellStyle::Subtitle, kDataCellIdentifier);
}

std::optional<qreal> RpkResourceBatchController::tableViewHeightForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    // Every row here, the load-more row included, is 66 points tall; the base would give the
    // load-more row 60.
    return kRowHeight;
}

void RpkResourceBatchController::makeDownloadCellInTableAtIndex(TableViewCell* cell,
                                                                TableView* table, int index) {
    // Rows outside m_dataArray are left untouched.
    if (index < 0 || index >= m_dataArray.size()) {
        return;
    }
    const DownloadBatchDO& pack = *m_dataArray.at(index);
    ImageView* picture = cell->imageView();
    const QImage placeholder =
        RpkDownloadUtil::getUIImageByNameAndType(QStringLiteral("nw_ic"), QStringLiteral("png"));
    // A null address (JSON null) gives no address at all: the placeholder stays.
    const QString address = pack.iconUrl().isString() ? pack.iconUrl().toString() : QString();
    RemoteImageLoader::shared().setImageWithUrl(picture, address, placeholder);

    // A reused cell may still carry the badge of the pack it showed before; the tag finds it so it
    // is removed before the check below decides anew.
    if (View* badge = picture->viewWithTag(kNewBadgeTag)) {
        badge->removeFromSuperview();
        badge->deleteLater();
    }
    if (pack.versionNumber() == RpkServerProtocol::kNewPackVersion) {
        // Measured from the image the view holds right after setImageWithUrl, so the badge
        // position follows that image's width.
        const qreal width = picture->image().deviceIndependentSize().width();
        auto* badge = new ImageView(QRectF(QPointF(width - kBadgeRight, 0), kBadgeSize));
        badge->setImage(
            RpkDownloadUtil::getUIImageByNameAndType(QStringLiteral("new"), QStringLiteral("png")));
        badge->setTag(kNewBadgeTag);
        picture->addSubview(badge);
    }
    cell->textLabel()->setText(RpkServerProtocol::formatValue(pack.batchName()));
    cell->textLabel()->setTextColor(Qt::white);
    cell->textLabel()->setBackgroundColor(QColor());
    if (Label* detail = cell->detailTextLabel()) {
        detail->setText(RpkServerProtocol::formatValue(pack.releaseDate()));
        detail->setTextColor(Qt::white);
        detail->setBackgroundColor(QColor());
    }
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    auto* background = new View;
    // Odd rows get 30 % black and even rows none, so rows alternate; a new background view is made
    // on each display.
    background->setBackgroundColor(index % 2 == 1 ? kOddRowColor : QColor(Qt::transparent));
    cell->setBackgroundView(background);
}

void RpkResourceBatchController::makeLoadMoreCellInTableAtIndex(TableViewCell* cell,
                                                                TableView* table, int index) {
    RpkResourceDownloadController::makeLoadMoreCellInTableAtIndex(cell, table, index);
    // Base styling first, then a lighter text color replaces the base's gray.
    cell->textLabel()->setTextColor(kLoadMoreTextColor);
}

void RpkResourceBatchController::requestDidFinishLoad(const QByteArray& body) {
    // The base sets lastAnswer and the paging flag and reloads before these rows are appended, so
    // a second reload follows below.
    RpkResourceDownloadController::requestDidFinishLoad(body);
    const QList<std::shared_ptr<DownloadBatchDO>> packs =
        lastAnswer() ? RpkServerProtocol::readBatches(*lastAnswer())
                     : QList<std::shared_ptr<DownloadBatchDO>>();
    // An answer with no packs, or no JSON object at all, shows the error alert but keeps the
    // dialog open and any rows from earlier pages.
    if (packs.isEmpty()) {
        showFailedAlert();
    }
    // Appending, not replacing: loadDataMore(false) has already emptied the list for a fresh load,
    // and a load-more keeps the earlier pages.
    m_dataArray.append(packs);
    tableView()->reloadData();
}

void RpkResourceBatchController::requestDidFailLoadReason(const QByteArray& response,
                                                          const QString& reason) {
    RpkResourceDownloadController::requestDidFailLoadReason(response, reason);
    // closeDialog runs before the alert, so the alert appears as the dialog goes away.
    closeDialog();
    showFailedAlert();
    log(QStringLiteral("Pack list request failed: %1").arg(reason));
}

void RpkResourceBatchController::didSelectDownloadCellInTableAtIndex(TableView* table, int index) {
    if (index < 0 || index >= m_dataArray.size()) {
        return;
    }
    const std::shared_ptr<DownloadBatchDO> pack = m_dataArray.at(index);
    const QString request = RpkServerProtocol::resourceListRequest(
        RpkServerProtocol::baseAddress(), RpkServerProtocol::formatValue(pack->restype()), 0,
        RpkServerProtocol::formatValue(pack->batchId()));
    auto* list = new RpkResourceListController;
    list->setBatchDO(pack);
    list->setBatchController(this);
    // The request starts before the push; the base's viewDidLoad checks m_answered for an answer
    // that arrives before the view loads.
    list->showDownloadViewWithUrl(request);
    if (NavigationController* navigation = navigationController()) {
        navigation->pushViewControllerAnimated(list, true);
    } else {
        // Without a navigation controller the list is never shown and is deleted, which cancels
        // its request in the base destructor.
        delete list;
    }
}

void RpkResourceBatchController::cancel() {
    closeDialog();
}

void RpkResourceBatchController::closeDialog() {
    // Cancel and a failed request can both reach here; the flag makes any later call do nothing,
    // the delegate call included.
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Cancelling first stops further downloader callbacks on this screen while it closes.
    downloader()->cancel();
    RpkDownloadUtil::dismissDownloadLoadingView();
    dismissModalViewControllerAnimated(true);
    // Every way out tells the opener, so what was downloaded shows without reopening the tool.
    if (auto* delegate = m_delegate.get()) {
        delegate->resourceBatchControllerDidDismiss();
    }
}

void RpkResourceBatchController::showFailedAlert() {
    auto* alert = new AlertView(localizedString(QStringLiteral("DownloadServerError")), QString(),
                                nullptr, localizedString(QStringLiteral("MODAL_ALERT_OK_BTN")), {});
    alert->show();
}
