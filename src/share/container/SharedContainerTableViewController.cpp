/*
 * Runs the share dialog as a two-section table. Section 0 is one preview cell holding the picture
 * and its editable text, with the follow switch as its footer. Section 1 has one row per sharer
 * from SharersContainerService, and tapping a row pushes a SharedConfigureTableViewController for
 * that sharer. sharerCommit builds an image item from m_image and the preview text and hands it to
 * the service with the switch's state. setImage must come before the first table load, because the
 * preview cell copies the image only once, when it is created.
 */
#include "share/container/SharedContainerTableViewController.h"

#include "platform/core/Bundle.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "share/container/SharedConfigureTableViewController.h"
#include "share/container/SharedElementsCell.h"
#include "share/container/SharedItemPreviewCell.h"
#include "share/container/SharersContainerService.h"
#include "share/services/PstSharer.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

const QRectF kViewFrame(0, 0, Window::kScreenWidth,
                        Window::kScreenHeight - Window::kStatusBarHeight - 44);
const QRectF kFootFrame(0, 0, 320, 44);
constexpr qreal kPreviewRowHeight = 100;
constexpr qreal kSharerRowHeight = 44;
constexpr unsigned kTextLimit = 140;
const QString kPreviewIdentifier = QStringLiteral("SharedItemPreviewCell");
const QString kSharerIdentifier = QStringLiteral("SharedElementsCell");

}  // namespace

SharedContainerTableViewController::SharedContainerTableViewController(QObject* parent)
    : PictureShareScreen(parent) {}

// Starts from 140 and subtracts 2 plus the longest following-user name among sharers that can
// follow. A 10-character name gives 140 - 12 = 128. An empty list, or no followable sharer, gives
// 140; a followable sharer with an empty name gives 138.
unsigned SharedContainerTableViewController::textLimit(const QList<PstSharer*>& sharers) {
    qsizetype longest = -1;
    for (const PstSharer* sharer : sharers) {
        if (sharer->canFollow()) {
            longest = std::max(longest, sharer->FollowingUserName().size());
        }
    }
    // The share job writes " @" and the account after the text.
    return longest < 0 ? kTextLimit : kTextLimit - static_cast<unsigned>(longest + 2);
}

void SharedContainerTableViewController::loadView() {
    auto* root = new View(kViewFrame);
    auto* background = new ImageView(root->bounds(), root);
    root->addSubview(background);
    m_bgImageView = background;
    auto* table = new TableView(root->bounds(), TableViewStyle::Grouped, root);
    table->setBackgroundColor(Qt::transparent);
    root->addSubview(table);
    m_tableview = table;
    // Parented to the controller, not placed in the view: the foot is handed to the table as
    // section 0's footer.
    auto* foot = new View(kFootFrame, this);
    auto* caption = new Label(QRectF(20, 8, 200, 28), foot);
    caption->setText(QStringLiteral("Follow @Quivra"));
    caption->setBackgroundColor(Qt::transparent);
    foot->addSubview(caption);
    auto* toggle = new Switch(QRectF(220, 8, 79, 27), foot);
    foot->addSubview(toggle);
    m_footView = foot;
    m_followingLabel = caption;
    m_followingSwitch = toggle;
    setView(root);
}

void SharedContainerTableViewController::viewDidLoad() {
    setTitle(localizedString(QStringLiteral("Share")));
    auto* closeItem = new BarButtonItem(localizedString(QStringLiteral("close")),
                                        BarButtonItem::Style::Bordered, this);
    closeItem->setTargetAction(this, [this] { close(); });
    navigationItem()->setLeftBarButtonItem(closeItem);
    auto* shareItem = new BarButtonItem(localizedString(QStringLiteral("Share")),
                                        BarButtonItem::Style::Bordered, this);
    shareItem->setTargetAction(this, [this] { sharerCommit(); });
    navigationItem()->setRightBarButtonItem(shareItem);
    m_bgImageView->setImage(
        PublicStyleManager::sharedPublicStyleManager().getStyledImageWithTypeWithType(
            QStringLiteral("ma_all_bk"), QStringLiteral("jpg")));
    // Follow starts switched on on every new dialog.
    m_followingSwitch->setOn(true);
    m_tableview->setDataSource(this);
    m_tableview->setDelegate(this);
}

void SharedContainerTableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The first appearance just clears the flag and falls through to the full reload. On later
    // ones, such as after returning from a configure page, only the sharer cells are refreshed.
    // Rows that are not on screen give a null cell and are skipped.
    if (m_bFirst) {
        m_bFirst = false;
    } else if (m_previewCell) {
        // The preview cell keeps its text; only the sharer rows are brought up to date.
        for (int row = 0; row < tableViewNumberOfRowsInSection(m_tableview, 1); ++row) {
            if (auto* cell = qobject_cast<SharedElementsCell*>(
                    m_tableview->cellForRowAtIndexPath({1, row}))) {
                cell->updateCellStatus();
            }
        }
        return;
    }
    m_tableview->reloadData();
}

TableView* SharedContainerTableViewController::tableView() {
    view();
    return m_tableview;
}

int SharedContainerTableViewController::tableViewNumberOfRowsInSection(TableView* tableView,
                                                                       int section) {
    return section == 0
               ? 1
               : static_cast<int>(SharersContainerService::getInstance()->allSharersArray().size());
}

TableViewCell* SharedContainerTableViewController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    if (indexPath.section == 0) {
        // The preview cell is made once and reused. Its word limit is fixed from the sharer list
        // at that moment.
        if (!m_previewCell) {
            auto* cell = new SharedItemPreviewCell(kPreviewIdentifier, this);
            cell->setPreviewImage(m_image);
            cell->setUMaxWordsAllow(
                textLimit(SharersContainerService::getInstance()->allSharersArray()));
            m_previewCell = cell;
        }
        return m_previewCell;
    }
    auto* cell = qobject_cast<SharedElementsCell*>(
        tableView->dequeueReusableCellWithIdentifier(kSharerIdentifier));
    if (!cell) {
        cell = new SharedElementsCell(kSharerIdentifier);
    }
    const QList<PstSharer*> sharers = SharersContainerService::getInstance()->allSharersArray();
    // value() gives null for a row past the end of the list, so a stale row gets a cell with no
    // sharer.
    cell->setSharer(sharers.value(indexPath.row));
    return cell;
}

std::optional<qreal> SharedContainerTableViewController::tableViewHeightForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    return indexPath.section == 0 ? kPreviewRowHeight : kSharerRowHeight;
}

std::optional<qreal> SharedContainerTableViewController::tableViewHeightForFooterInSection(
    TableView* tableView, int section) {
    // Every section reports the foot's height, 44, but only section 0 is given the foot view.
    return m_footView ? m_footView->bounds().height() : 0;
}

View* SharedContainerTableViewController::tableViewViewForFooterInSection(TableView* tableView,
                                                                          int section) {
    return section == 0 ? m_footView.data() : nullptr;
}

void SharedContainerTableViewController::tableViewDidSelectRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    // Tapping the preview row focuses its text and leaves the row selected. Its later deselection
    // resigns the focus in tableViewDidDeselectRowAtIndexPath.
    if (indexPath.section == 0) {
        if (m_previewCell && m_previewCell->textView()) {
            m_previewCell->textView()->becomeFirstResponder();
        }
        return;
    }
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
    const QList<PstSharer*> sharers = SharersContainerService::getInstance()->allSharersArray();
    PstSharer* sharer = sharers.value(indexPath.row);
    if (!sharer || !navigationController()) {
        return;
    }
    // Without a navigation controller nothing is pushed and the tap only deselects.
    auto* page = new SharedConfigureTableViewController;
    page->setSharer(sharer);
    navigationController()->pushViewControllerAnimated(page, true);
}

void SharedContainerTableViewController::tableViewDidDeselectRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    if (indexPath.section == 0 && m_previewCell && m_previewCell->textView()) {
        m_previewCell->textView()->resignFirstResponder();
    }
}

void SharedContainerTableViewController::sharerCommit() {
    PstShareItem item;
    item.shareType = PstShareType::Image;
    item.image = m_image;
    // Falls back to GetDefaultString when the preview cell was never built.
    item.title = m_previewCell ? m_previewCell->detailInfo() : GetDefaultString();
    const SharersContainerService::ShareResult result =
        SharersContainerService::getInstance()->shareShouldAppendUserName(
            item, m_followingSwitch && m_followingSwitch->isOn());
    // With no sharer picked, the dialog stays open and shows the alert.
    if (result == SharersContainerService::ShareResult::NoSharerPicked) {
        auto* alert = new AlertView(
            localizedString(QStringLiteral("Share")),
            localizedString(QStringLiteral("Turn on at least one service to share to.")), nullptr,
            localizedString(QStringLiteral("OK")), {});
        alert->show();
        return;
    }
    if (result == SharersContainerService::ShareResult::Refused) {
        return;
    }
    // Any result other than NoSharerPicked or Refused closes the dialog.
    dismissViewControllerAnimatedCompletion(true, {});
}

// Closes the dialog without sharing anything.
void SharedContainerTableViewController::close() {
    dismissViewControllerAnimatedCompletion(true, {});
}
