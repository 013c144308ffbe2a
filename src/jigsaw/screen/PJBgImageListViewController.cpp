/*
 * Drives the background picker's grid. The list for m_type is fetched again on setType, in
 * viewWillAppear and when the download dialog closes, and the grid is reloaded if it exists. The
 * grid has one more cell than there are backgrounds: cell 0 is the download cell, and cell n shows
 * the thumbnail of background n-1 through the shared image cache. Selecting a background decodes
 * its full picture with loadBkImage on the main thread, hands it to the delegate and dismisses the
 * picker.
 */
#include "jigsaw/screen/PJBgImageListViewController.h"

#include "download/face/RpkDownloadUtil.h"
#include "jigsaw/screen/PJBackgrounds.h"
#include "jigsaw/screen/PJUIImage.h"
#include "jigsaw/screen/QmvImageMemoryManage.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/theme/PublicStyleManager.h"
#include "shell/widgets/CrossTableView.h"
#include "shell/widgets/CrossTableViewCell.h"

using namespace platform;

namespace {

const QRectF kTopBarFrame(0, 0, 320, 44);
const QRectF kTitleFrame(20, 10, 280, 24);
const QRectF kCloseFrame(264, 6.5, 52, 30);
const QRectF kContentFrame(0, 44, 320, 436);
const QRectF kDownloadLabelFrame(0, 70, 100, 22);
constexpr qreal kButtonFontSize = 14;
const QString kDownloadCellIdentifier = QStringLiteral("downloadCrossCell");
const QString kCellIdentifier = QStringLiteral("crossCell");
// makeCell gives the picture view this tag and cellPicture finds it by the tag, so a reused cell's
// picture view is found again.
constexpr int kPictureTag = 1;

// Null when the cell has no subview with the tag or that subview is not an ImageView.
ImageView* cellPicture(CrossTableViewCell* cell) {
    return qobject_cast<ImageView*>(cell->viewWithTag(kPictureTag));
}

// Both cell kinds get a kCellSide square picture view that fills and clips, so thumbnails of any
// aspect cover the cell.
CrossTableViewCell* makeCell(const QString& identifier) {
    const QRectF bounds(0, 0, PJBgImageListViewController::kCellSide,
                        PJBgImageListViewController::kCellSide);
    auto* cell = new CrossTableViewCell(bounds, identifier);
    cell->setBackgroundColor(Qt::transparent);
    auto* picture = new ImageView(bounds);
    picture->setContentMode(ContentMode::ScaleAspectFill);
    picture->setClipsToBounds(true);
    picture->setTag(kPictureTag);
    cell->addSubview(picture);
    return cell;
}

}  // namespace

PJBgImageListViewController::PJBgImageListViewController(QObject* parent)
    : ViewController(parent) {}

// Setting the same type returns early and skips reading the list again.
void PJBgImageListViewController::setType(int type) {
    if (type == m_type) {
        return;
    }
    m_type = type;
    reloadList();
}

void PJBgImageListViewController::loadView() {
    PublicStyleManager& style = PublicStyleManager::sharedPublicStyleManager();
    auto* root = new View(QRectF(0, 0, Window::kScreenWidth, Window::kScreenHeight));
    auto* background = new ImageView(root->bounds());
    background->setImage(
        style.getStyledImageWithTypeWithType(QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
    root->addSubview(background);

    auto* content = new View(kContentFrame);
    content->setBackgroundColor(Qt::transparent);
    root->addSubview(content);
    m_tableView = new CrossTableView(content->bounds());
    m_tableView->setBackgroundColor(Qt::transparent);
    // This controller is both data source and delegate, so the crossTableView methods below fill
    // the grid and handle taps.
    m_tableView->setTheDataSource(this);
    m_tableView->setTheDelegate(this);
    content->addSubview(m_tableView);

    ImageView* topBar = makeTopBar(kTopBarFrame);
    root->addSubview(topBar);
    m_titleLabel = makeTitleBarLabel(kTitleFrame, QStringLiteral("Select frame"));
    topBar->addSubview(m_titleLabel);
    m_closeButton =
        makeTitleBarButton(kCloseFrame, QStringLiteral("fx_btn"), QStringLiteral("Close"));
    m_closeButton->addTarget(
        this, [this] { dismissModalViewControllerAnimated(true); }, ControlEvent::TouchUpInside);
    topBar->addSubview(m_closeButton);
    setView(root);
}

void PJBgImageListViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController()) {
        // The screen draws its own top bar, so the navigation bar is hidden each time it appears.
        navigation->setNavigationBarHidden(true);
    }
    reloadList();
}

void PJBgImageListViewController::reloadList() {
    m_allBkImages = pjbackgrounds::getAllBkImagesOfType(m_type);
    // Before loadView has made the table, only the list is stored.
    if (m_tableView) {
        m_tableView->reloadData();
    }
}

void PJBgImageListViewController::showDownloadView() {
    // Only kFreeMode opens the free pack type; any other type opens model packs.
    RpkDownloadUtil::showDownloadBatchViewFromControllerWithType(
        this, m_type == pjbackgrounds::kFreeMode
                  ? QString::fromLatin1(pjbackgrounds::kFreePackType)
                  : QString::fromLatin1(pjbackgrounds::kModelPackType));
}

void PJBgImageListViewController::resourceBatchControllerDidDismiss() {
    // Reloading here makes packs downloaded in the dialog show up without leaving the picker.
    reloadList();
}

quint32 PJBgImageListViewController::crossTableViewNumberOfCells(CrossTableView* grid) {
    Q_UNUSED(grid);
    // The extra cell is the download cell at index 0: 5 backgrounds give 6 cells, two rows of
    // three.
    return quint32(m_allBkImages.size()) + 1;
}

quint32 PJBgImageListViewController::crossTableViewColumnsPerRow(CrossTableView* grid) {
    Q_UNUSED(grid);
    return kColumns;
}

qreal PJBgImageListViewController::crossTableViewHeightForRowAtIndex(CrossTableView* grid,
                                                                     quint32 index) {
    Q_UNUSED(grid);
    Q_UNUSED(index);
    return kRowHeight;
}

CrossTableViewCell* PJBgImageListViewController::crossTableViewCellForRowAtIndex(
    CrossTableView* grid, quint32 index) {
    if (index == 0) {
        CrossTableViewCell* cell =
            grid->dequeueReusableCrossCellWithIdentifier(kDownloadCellIdentifier);
        // The label is built only for a new cell; a reused download cell already carries it.
        if (!cell) {
            cell = makeCell(kDownloadCellIdentifier);
            auto* label = new Label(kDownloadLabelFrame);
            label->setBackgroundColor(Qt::transparent);
            label->setTextColor(Qt::white);
            label->setTextAlignment(TextAlignment::Center);
            label->setFont(Font::boldSystemFontOfSize(kButtonFontSize));
            label->setText(localizedString(QStringLiteral("DownloadNow")));
            label->setUserInteractionEnabled(false);
            cell->addSubview(label);
        }
        // The icon is set on every call, because the dequeued cell may come from the other cell
        // kind's picture state.
        cellPicture(cell)->setImage(getUIImageByName(QStringLiteral("xz_ic")));
        return cell;
    }
    CrossTableViewCell* cell = grid->dequeueReusableCrossCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = makeCell(kCellIdentifier);
    }
    // Cell index 1 maps to background 0.
    const qsizetype at = qsizetype(index) - 1;
    // Read before the cell is looked at: a pack's picture is read with the run loop turning.
    const QString iconPath = at < m_allBkImages.size() ? m_allBkImages.at(at).iconPath : QString();
    // An index past the list gives an empty path and a null image, so a reused cell does not keep
    // an old thumbnail.
    const QImage icon =
        iconPath.isEmpty() ? QImage() : QmvImageMemoryManage::getInstance().imageOfPath(iconPath);
    cellPicture(cell)->setImage(icon);
    return cell;
}

void PJBgImageListViewController::crossTableViewDidSelectRowAtIndex(CrossTableView* grid,
                                                                    quint32 index) {
    Q_UNUSED(grid);
    if (index == 0) {
        showDownloadView();
        return;
    }
    const qsizetype at = qsizetype(index) - 1;
    // Indexes past the list are ignored and the picker stays open.
    if (at >= m_allBkImages.size()) {
        return;
    }
    // A copy: the list may be made again while the picture is read.
    const QString previewPath = m_allBkImages.at(at).previewPath;
    // Decoded on the main thread; when loading fails, a null image is still passed on.
    const QImage picture = pjbackgrounds::loadBkImage(previewPath);
    // Without a delegate the picture is dropped, but the picker still dismisses.
    if (PJBgImageListViewControllerDelegate* delegate = m_delegate.get()) {
        delegate->bgImageListViewControllerDidSelectImage(picture);
    }
    dismissModalViewControllerAnimated(true);
}
