/*
 * Runs the album list editor: a screen-sized view with a background, a top bar with Add and Done,
 * and a table kept in editing mode whose rows come from the delegate's album list, fetched anew at
 * each use. Reorders and deletes change that list in place and in the store together. A stored
 * change posts kReloadAlbum, and a refused reorder posts kReloadHomeAlbums so the opener re-reads.
 * A delete is tracked by album key from the confirmation sheet to its answer. Add and Edit push
 * AlbumFolderEditInfoController with this editor as its delegate, and it hands back the saved
 * album through finishAddOrEditAlbum.
 */
#include "album/edit/AlbumFolderSortController.h"

#include "album/AlbumNames.h"
#include "album/edit/AlbumEditSupport.h"
#include "album/edit/AlbumFolderEditInfoController.h"
#include "album/edit/AlbumFolderSortCell.h"
#include "album/store/AlbumFolderDO.h"
#include "album/store/AlbumService.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/ShellNames.h"

using namespace platform;

namespace {

constexpr QRectF kScreenFrame(0, 0, Window::kScreenWidth, Window::kScreenHeight);
constexpr QRectF kAddButtonFrame(6, 7, 60, 30);
constexpr QRectF kDoneButtonFrame(254, 7, 60, 30);
// Height of the top bar: the table begins at this y and takes the rest of the root view's height.
constexpr qreal kTableTop = 44;

const QString kReloadAlbum = albumnames::NOTIFICATION_RELOAD_ALBUM;
const QString kReloadHomeAlbums = shellnames::NOTIFICATION_RELOAD_HOME_ALBUMS;

void post(const QString& name) {
    NotificationCenter::defaultCenter().postNotificationName(name);
}

}  // namespace

AlbumFolderSortController::AlbumFolderSortController(QObject* parent) : ViewController(parent) {}

void AlbumFolderSortController::loadView() {
    auto* root = new View(kScreenFrame);
    root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_bgImageView = albumedit::makeBackground(root->bounds(), {});
    root->addSubview(m_bgImageView);

    m_tableView = new TableView(
        QRectF(0, kTableTop, root->bounds().width(), root->bounds().height() - kTableTop));
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setRowHeight(kRowHeight);
    root->addSubview(m_tableView);

    m_topbarBGImageView = new ImageView(albumedit::kTopBarFrame);
    root->addSubview(m_topbarBGImageView);
    m_topbarTitleLabel = albumedit::makeTopBarTitle(albumedit::kTopBarTitleFrame, {});
    root->addSubview(m_topbarTitleLabel);
    m_addButton = albumedit::makeTitledButton(kAddButtonFrame, QStringLiteral("al_kb_btn"),
                                              localizedString(QStringLiteral("Add")), 13);
    m_doneButton = albumedit::makeTitledButton(kDoneButtonFrame, QStringLiteral("al_kb_btn"),
                                               localizedString(QStringLiteral("Done")), 13);
    root->addSubview(m_addButton);
    root->addSubview(m_doneButton);
    setView(root);
}

void AlbumFolderSortController::viewDidLoad() {
    const QString title = localizedString(QStringLiteral("Edit Folder List"));
    setTitle(title);
    m_topbarTitleLabel->setText(title);
    m_bgImageView->setImage(albumedit::styledJpegImage(QStringLiteral("AlbumBrowser/al_all_bk1")));
    m_topbarBGImageView->setImage(
        albumedit::folderTitleImage(QString::fromLatin1(albumedit::kDefaultColorType)));
    m_addButton->addTarget(
        this, [this] { addButtonClicked(); }, ControlEvent::TouchUpInside);
    m_doneButton->addTarget(
        this, [this] { doneButtonClicked(); }, ControlEvent::TouchUpInside);
    m_maxAlbumNumber = kMaxAlbumNumber;

    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // Every row shows its delete control and reorder handle from the start.
    m_tableView->setEditing(true);
    // The opener re-reads its albums on this notice and hands out a new list: rows must show it.
    NotificationCenter::defaultCenter().addObserver(this, kReloadHomeAlbums,
                                                    [this](const Notification&) {
                                                        if (m_tableView) {
                                                            m_tableView->reloadData();
                                                        }
                                                    });
}

std::shared_ptr<AlbumDBService::AlbumList> AlbumFolderSortController::albumList() const {
    AlbumFolderSortDelegate* delegate = m_delegate.get();
    return delegate ? delegate->albumFolders() : nullptr;
}

int AlbumFolderSortController::albumIndexOfID(int albumID) const {
    const auto list = albumList();
    if (!list) {
        return -1;
    }
    // A linear search by key that skips null entries; with duplicate keys the first wins.
    for (int i = 0; i < list->size(); ++i) {
        if (list->at(i) && list->at(i)->albumID() == albumID) {
            return i;
        }
    }
    return -1;
}

std::shared_ptr<AlbumFolderDO> AlbumFolderSortController::albumOfID(int albumID) const {
    const int index = albumIndexOfID(albumID);
    // Null when the key is not listed, e.g. for an album removed after its row was drawn.
    return index < 0 ? nullptr : albumList()->at(index);
}

int AlbumFolderSortController::tableViewNumberOfRowsInSection(TableView*, int) {
    const auto list = albumList();
    const int count = list ? int(list->size()) : 0;
    // Hides Add once the list is full: with 24 albums and a maximum of 24 the button disappears,
    // and with 23 it shows. The check runs whenever the table counts its rows, so it follows every
    // reload.
    if (m_addButton) {
        m_addButton->setHidden(count >= m_maxAlbumNumber);
    }
    return count;
}

std::optional<qreal> AlbumFolderSortController::tableViewHeightForRowAtIndexPath(TableView*,
                                                                                 const IndexPath&) {
    return kRowHeight;
}

TableViewCell* AlbumFolderSortController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<AlbumFolderSortCell*>(
        tableView->dequeueReusableCellWithIdentifier(AlbumFolderSortCell::kReuseIdentifier));
    if (!cell) {
        cell = new AlbumFolderSortCell;
        cell->setEditTarget(this);
        cell->setEditButtonAction([this](Button* button) { editButtonClicked(button); });
    }
    const auto list = albumList();
    if (!list || indexPath.row < 0 || indexPath.row >= list->size()) {
        return cell;
    }
    // The Edit button's tag carries the album key, which editButtonClicked turns back into the
    // album. The name shows the photo count, e.g. "Trips (12)", with 0 when the album has no photo
    // list.
    const AlbumFolderDO& album = *list->at(indexPath.row);
    const qsizetype photos = album.photos() ? album.photos()->size() : 0;
    cell->nameLabel()->setText(QStringLiteral("%1 (%2)").arg(album.albumTitle()).arg(photos));
    cell->editButton()->setTag(album.albumID());
    cell->styleImageView()->setImage(
        albumedit::colorArt(QStringLiteral("AlbumBrowser/%1_m"), album.colorType()));
    return cell;
}

void AlbumFolderSortController::tableViewMoveRowAtIndexPathToIndexPath(TableView*,
                                                                       const IndexPath& from,
                                                                       const IndexPath& to) {
    const auto list = albumList();
    if (!list || from.row < 0 || from.row >= list->size() || to.row < 0 || to.row >= list->size()) {
        return;
    }
    // The element moves in memory first, e.g. [A, B, C] with row 0 moved to row 2 gives [B, C, A],
    // and then every album's position is stored.
    list->move(from.row, to.row);
    // Every position is written, so the stored order is exactly the one shown.
    if (!AlbumService().updateAlbumSortNumbers(*list)) {
        log(QStringLiteral("Error: the new album order could not be stored"));
        // Undoes the move: row 2 back to row 0 restores [A, B, C], so the list matches the store
        // again.
        list->move(to.row, from.row);
        reloadAsStored();
        return;
    }
    post(kReloadAlbum);
}

void AlbumFolderSortController::reloadAsStored() {
    // The opener re-reads its albums on this notice; the rows follow its new list.
    post(kReloadHomeAlbums);
    if (m_tableView) {
        m_tableView->reloadData();
    }
}

void AlbumFolderSortController::tableViewCommitEditingStyleForRowAtIndexPath(
    TableView*, TableViewCellEditingStyle style, const IndexPath& indexPath) {
    if (style != TableViewCellEditingStyle::Delete) {
        return;
    }
    const auto list = albumList();
    if (!list || indexPath.row < 0 || indexPath.row >= list->size()) {
        return;
    }
    // The row and the album key are kept for the sheet. The answer looks up the key, because rows
    // can shift while the sheet is open.
    m_deleteIndexPath = indexPath;
    m_deleteAlbumID = list->at(indexPath.row)->albumID();
    // The last remaining album cannot be deleted: a warning is shown instead of the sheet.
    if (list->size() < 2) {
        albumedit::showWarning(QStringLiteral("delete_to_one_album_error_msg"),
                               QStringLiteral("Cancel"));
        return;
    }
    showDeleteConfirmSheet();
}

void AlbumFolderSortController::showDeleteConfirmSheet() {
    // Shows nothing when the key is unset or that album is no longer listed.
    const auto album = m_deleteAlbumID ? albumOfID(*m_deleteAlbumID) : nullptr;
    if (!album) {
        return;
    }
    auto* sheet =
        new ActionSheet(localizedString(QStringLiteral("Are you sure to delete the '%@' folder?"))
                            .arg(album->albumTitle()),
                        this, localizedString(QStringLiteral("cancel")),
                        localizedString(QStringLiteral("Delete Folder")), {});
    sheet->setActionSheetStyle(ActionSheet::Style::BlackTranslucent);
    sheet->showInView(view());
}

void AlbumFolderSortController::actionSheetClickedButtonAtIndex(ActionSheet* actionSheet,
                                                                int buttonIndex) {
    if (buttonIndex == actionSheet->destructiveButtonIndex()) {
        // The album the row showed when the user asked, wherever it is now.
        const int index = m_deleteAlbumID ? albumIndexOfID(*m_deleteAlbumID) : -1;
        const auto list = albumList();
        if (index < 0 || !list) {
            log(QStringLiteral("The album to delete is no longer listed"));
            m_tableView->reloadData();
            return;
        }
        // The store is changed first; if it refuses, the list and the rows stay as they were.
        if (!AlbumService().deleteAlbumOfCategory(list->at(index))) {
            m_tableView->reloadData();  // closes the row's delete button; nothing else changes
            return;
        }
        // The list element goes before the row is deleted, so the row count the table reads
        // afterwards is one smaller, matching the removed row.
        list->removeAt(index);
        post(kReloadAlbum);
        m_tableView->deleteRowsAtIndexPathsWithRowAnimation(
            {IndexPath::indexPathForRowInSection(index, 0)}, TableViewRowAnimation::Fade);
    } else if (buttonIndex == actionSheet->cancelButtonIndex()) {
        // Switching editing off and straight back on returns the rows to plain editing mode after
        // a cancel.
        m_tableView->setEditingAnimated(false, false);
        m_tableView->setEditingAnimated(true, true);
    }
    // Clears the pending row and key after a completed delete, a cancel or any other button.
    m_deleteIndexPath.reset();
    m_deleteAlbumID.reset();
}

void AlbumFolderSortController::editButtonClicked(Button* sender) {
    if (!sender) {
        return;
    }
    m_isNewFolder = false;
    // Found by the key in the button's tag and held weakly: the editor does not keep the album
    // alive, and albumForEdit yields null once the list drops it.
    m_editingAlbumFolder = albumOfID(sender->tag());
    openForm();
}

void AlbumFolderSortController::addButtonClicked() {
    m_isNewFolder = true;
    // A new album has no source to copy, so albumForEdit answers null.
    m_editingAlbumFolder.reset();
    openForm();
}

void AlbumFolderSortController::openForm() {
    // The form asks this editor isNewFolder, isPush and albumForEdit, so m_isNewFolder and
    // m_editingAlbumFolder are set before this call.
    auto* form = new AlbumFolderEditInfoController;
    form->setDelegate(this);
    if (NavigationController* navigation = navigationController()) {
        navigation->pushViewControllerAnimated(form, true);
    } else {
        log(QStringLiteral("Error: the album list editor has no navigation controller"));
        // Nothing else owns a form that could not be pushed, so it is deleted here.
        delete form;
    }
}

void AlbumFolderSortController::doneButtonClicked() {
    dismissModalViewControllerAnimated(true);
}

void AlbumFolderSortController::finishAddOrEditAlbum(const std::shared_ptr<AlbumFolderDO>& album) {
    const auto list = albumList();
    if (!album || !list) {
        return;
    }
    // m_isNewFolder still holds what the last Add or Edit set. A new album goes to the end of the
    // list, and an edited copy takes the place of the element with its key. A copy whose key is no
    // longer listed is dropped.
    if (m_isNewFolder) {
        list->append(album);
    } else if (const int index = albumIndexOfID(album->albumID()); index >= 0) {
        (*list)[index] = album;
    }
    m_tableView->reloadData();
}
