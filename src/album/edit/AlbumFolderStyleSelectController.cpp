/*
 * Runs the album colour picker: a screen-sized view with a background, a top bar in the owner's
 * current colour with a back button, and a table with one row per colour image path from the
 * shared style manager. The owner (m_styleDelegate) answers which colour is current and receives
 * the choice. The picker keeps no chosen colour of its own and asks the owner again whenever it
 * draws a checkmark or the top bar. Back pops the picker from its navigation controller.
 */
#include "album/edit/AlbumFolderStyleSelectController.h"

#include <QFileInfo>

#include "album/edit/AlbumEditSupport.h"
#include "album/edit/AlbumFolderStyleCell.h"
#include "platform/core/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/theme/PublicStyleManager.h"

using namespace platform;

namespace {

constexpr QRectF kScreenFrame(0, 0, Window::kScreenWidth, Window::kScreenHeight);
constexpr qreal kTableTop = 44;

}  // namespace

AlbumFolderStyleSelectController::AlbumFolderStyleSelectController(QObject* parent)
    : ViewController(parent) {}

void AlbumFolderStyleSelectController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_bgImageView = albumedit::makeBackground(root->bounds(), {});
    root->addSubview(m_bgImageView);
    m_tableview = new TableView(
        QRectF(0, kTableTop, root->bounds().width(), root->bounds().height() - kTableTop));
    m_tableview->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_tableview->setBackgroundColor(Qt::transparent);
    m_tableview->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableview->setRowHeight(kRowHeight);
    root->addSubview(m_tableview);
    m_topbarBGImageView = new ImageView(albumedit::kTopBarFrame);
    root->addSubview(m_topbarBGImageView);
    m_titleLabel = albumedit::makeTopBarTitle(albumedit::kTopBarTitleFrame, {});
    root->addSubview(m_titleLabel);
    m_backButton = new Button(albumedit::kTopBarLeftButtonFrame);
    root->addSubview(m_backButton);
    setView(root);
}

void AlbumFolderStyleSelectController::viewDidLoad() {
    const QString title = localizedString(QStringLiteral("Album Style"));
    setTitle(title);
    m_titleLabel->setText(title);
    m_bgImageView->setImage(albumedit::styledJpegImage(QStringLiteral("AlbumBrowser/al_all_bk1")));
    m_topbarBGImageView->setImage(albumedit::folderTitleImage(ownerColor()));
    m_backButton->setImageForState(albumedit::styledImage(QStringLiteral("AlbumBrowser/al_fh_btn")),
                                   ControlState::Normal);
    m_backButton->addTarget(
        this, [this] { backButtonClicked(); }, ControlEvent::TouchUpInside);
    // The colour list is read once, when the view loads, and rows index into it.
    m_colors = PublicStyleManager::sharedPublicStyleManager().getColorsImagePathArray();
    m_tableview->setDataSource(this);
    m_tableview->setDelegate(this);
}

QString AlbumFolderStyleSelectController::ownerColor() {
    AlbumFolderStyleSelectDelete* owner = m_styleDelegate.get();
    // Empty when there is no owner or the owner is gone.
    return owner ? owner->currentColor() : QString();
}

int AlbumFolderStyleSelectController::indexOfColor(const QString& colorName) const {
    // A linear search over names derived from the paths; -1 when the owner's colour is not among
    // them.
    for (int i = 0; i < m_colors.size(); ++i) {
        if (colorNameAt(i) == colorName) {
            return i;
        }
    }
    return -1;
}

QString AlbumFolderStyleSelectController::colorNameAt(int row) const {
    // The path's file name without its last suffix, e.g. "Styles/blue.png" gives "blue". An
    // out-of-range row gives an empty name.
    return QFileInfo(m_colors.value(row)).completeBaseName();
}

void AlbumFolderStyleSelectController::backButtonClicked() {
    // Without a navigation controller the button does nothing.
    if (NavigationController* navigation = navigationController()) {
        navigation->popViewControllerAnimated(true);
    }
}

int AlbumFolderStyleSelectController::tableViewNumberOfRowsInSection(TableView*, int) {
    return int(m_colors.size());
}

std::optional<qreal> AlbumFolderStyleSelectController::tableViewHeightForRowAtIndexPath(
    TableView*, const IndexPath&) {
    return kRowHeight;
}

TableViewCell* AlbumFolderStyleSelectController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<AlbumFolderStyleCell*>(
        tableView->dequeueReusableCellWithIdentifier(AlbumFolderStyleCell::kReuseIdentifier));
    if (!cell) {
        cell = new AlbumFolderStyleCell;
    }
    const QString name = colorNameAt(indexPath.row);
    cell->styleImageView()->setImage(
        albumedit::styledImage(QStringLiteral("AlbumBrowser/%1_m").arg(name)));
    cell->setAccessoryType(name == ownerColor() ? TableViewCellAccessoryType::Checkmark
                                                : TableViewCellAccessoryType::None);
    return cell;
}

void AlbumFolderStyleSelectController::tableViewDidSelectRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    // The previous row is found from the owner's colour before the owner hears the new choice,
    // because afterwards the old value is gone.
    const int previous = indexOfColor(ownerColor());
    if (previous >= 0) {
        // Only a cell the table returns now is changed; other rows get their mark when the table
        // asks for them again.
        if (TableViewCell* cell = tableView->cellForRowAtIndexPath(
                IndexPath::indexPathForRowInSection(previous, 0))) {
            cell->setAccessoryType(TableViewCellAccessoryType::None);
        }
    }
    if (AlbumFolderStyleSelectDelete* owner = m_styleDelegate.get()) {
        owner->colorSelected(colorNameAt(indexPath.row));
    }
    // The top bar is repainted from what the owner reports after the call, not from the tapped
    // row.
    m_topbarBGImageView->setImage(albumedit::folderTitleImage(ownerColor()));
    if (TableViewCell* cell = tableView->cellForRowAtIndexPath(indexPath)) {
        cell->setAccessoryType(TableViewCellAccessoryType::Checkmark);
    }
    // Deselecting leaves the checkmark as the only lasting sign of the choice.
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}
