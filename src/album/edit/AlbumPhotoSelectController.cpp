/*
 * Shows the selected album's photos as a table of AlbumPhotoSelectCell rows, four thumbnails to a
 * row, on a dark background with no separators. loadView builds the table and viewDidLoad takes
 * the title from the delegate and makes this controller the table's data source. Row counts and
 * thumbnails are asked of the delegate each time a row is filled. Once the view has disappeared,
 * reloadPhotos does nothing.
 */
#include "album/edit/AlbumPhotoSelectController.h"

#include "album/edit/AlbumEditSupport.h"
#include "album/edit/AlbumPhotoSelectCell.h"

using namespace platform;

namespace {

const QColor kBackground(0x20, 0x1a, 0x16);

}  // namespace

AlbumPhotoSelectController::AlbumPhotoSelectController(QObject* parent) : ViewController(parent) {}

void AlbumPhotoSelectController::loadView() {
    ViewController::loadView();
    View* root = view();
    root->setBackgroundColor(kBackground);
    m_tableView = new TableView(root->bounds());
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_tableView->setBackgroundColor(kBackground);
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // Rows cannot be selected: taps reach the cells' buttons only.
    m_tableView->setAllowsSelection(false);
    m_tableView->setRowHeight(kRowHeight);
    root->addSubview(m_tableView);
}

void AlbumPhotoSelectController::viewDidLoad() {
    if (AlbumPhotoSelectDelegate* delegate = m_delegate.get()) {
        setTitle(delegate->albumTitle());
    }
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
}

void AlbumPhotoSelectController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Nothing is ever pushed over the grid: leaving the screen means leaving for good.
    m_closed = true;
}

void AlbumPhotoSelectController::reloadPhotos() {
    if (!m_closed && m_tableView) {
        m_tableView->reloadData();
    }
}

int AlbumPhotoSelectController::tableViewNumberOfRowsInSection(TableView*, int) {
    AlbumPhotoSelectDelegate* delegate = m_delegate.get();
    // While the album lock is due the grid has no rows, so no photo can be tapped.
    if (!delegate || albumedit::albumContentsLocked()) {
        return 0;
    }
    const int photos = delegate->numberOfPhotos();
    // Rounds up: 9 photos give (9 + 3) / 4 = 3 rows, and the last row shows one button.
    return (photos + AlbumPhotoSelectCell::kButtons - 1) / AlbumPhotoSelectCell::kButtons;
}

std::optional<qreal> AlbumPhotoSelectController::tableViewHeightForRowAtIndexPath(
    TableView*, const IndexPath&) {
    return kRowHeight;
}

TableViewCell* AlbumPhotoSelectController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    auto* cell = qobject_cast<AlbumPhotoSelectCell*>(
        tableView->dequeueReusableCellWithIdentifier(AlbumPhotoSelectCell::kReuseIdentifier));
    if (!cell) {
        cell = new AlbumPhotoSelectCell;
    }
    AlbumPhotoSelectDelegate* delegate = m_delegate.get();
    // The cell works out photo numbers from this tag when a button is tapped.
    cell->setTag(indexPath.row);
    cell->setDelegate(delegate);
    const int photos = delegate ? delegate->numberOfPhotos() : 0;
    for (int i = 0; i < AlbumPhotoSelectCell::kButtons; ++i) {
        const int index = indexPath.row * AlbumPhotoSelectCell::kButtons + i;
        QImage thumbnail;
        // Slots past the last photo get a null image, which hides their button; this also clears
        // what a reused cell showed before.
        if (delegate && index < photos) {
            thumbnail =
                albumedit::roundedSquareImage(delegate->imageAtIndex(index), kThumbnailSide, 0);
        }
        cell->setImageAt(i, thumbnail);
    }
    return cell;
}
