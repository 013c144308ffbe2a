/*
 * Fills the list layout's table. Photo rows get a reused AlbumListStyleCell filled from the
 * delegate's photo. The open menu's row (the one photoRowForTableRow maps to -1) gets a new
 * AlbumButtonCell. The four images are loaded once in the constructor and given to every cell. A
 * row is highlighted by swapping its background image, both when it is filled and when selectRow
 * or unselectRow reach a row already shown.
 */
#include "album/browser/AlbumListStyleView.h"

#include "album/browser/AlbumBrowserSupport.h"
#include "album/browser/AlbumButtonCell.h"
#include "album/browser/AlbumListStyleCell.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"

using namespace platform;

namespace {

const QString kCellIdentifier = QStringLiteral("AlbumListStyleCell");

}  // namespace

AlbumListStyleView::AlbumListStyleView(const QRectF& frame, QObject* parent)
    : AlbumView(frame, parent) {
    m_rowBackground = albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_tmlb_bg"));
    m_highlightedRowBackground =
        albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_tmlb_bg1"));
    m_iconFrame = albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_xpkb"));
    m_menuBackground = albumbrowser::styledJpegImage(QStringLiteral("AlbumBrowser/al_xla_bg"));
}

// When no list cell is shown at that table row, nothing changes; the background is set again when
// the row is next filled.
void AlbumListStyleView::setRowBackground(int row, const QImage& image) {
    if (auto* cell = qobject_cast<AlbumListStyleCell*>(
            tableView()->cellForRowAtIndexPath(IndexPath{0, row}))) {
        cell->setBgImage(image);
    }
}

void AlbumListStyleView::selectRow(int row) {
    setRowBackground(row, m_highlightedRowBackground);
}

void AlbumListStyleView::unselectRow(int row) {
    setRowBackground(row, m_rowBackground);
}

int AlbumListStyleView::tableViewNumberOfRowsInSection(TableView*, int) {
    return numberOfTableRows();
}

std::optional<qreal> AlbumListStyleView::tableViewHeightForRowAtIndexPath(
    TableView*, const IndexPath& indexPath) {
    // Example: with the menu at table row 3, row 3 gets the menu cell's height and rows 2 and 4
    // get 80 points.
    return photoRowForTableRow(indexPath.row) < 0 ? AlbumButtonCell::kRowHeight
                                                  : AlbumListStyleCell::kRowHeight;
}

TableViewCell* AlbumListStyleView::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                  const IndexPath& indexPath) {
    const int row = photoRowForTableRow(indexPath.row);
    if (row < 0) {
        // The menu cell is made anew each time rather than dequeued, and is given the layout's own
        // delegate.
        auto* menu = new AlbumButtonCell;
        menu->setBGImage(m_menuBackground);
        menu->setDelegate(delegate());
        return menu;
    }
    auto* cell = qobject_cast<AlbumListStyleCell*>(
        tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    // The frame image is set only when a cell is created, since every cell gets the same one. The
    // background is also set here, and again below while a menu is open.
    if (!cell) {
        cell = new AlbumListStyleCell(kCellIdentifier);
        cell->setBgImage(m_rowBackground);
        cell->setFrameImage(m_iconFrame);
    }
    // photoAt gives nullptr outside the list. The cell then shows an empty picture and empty
    // title, and the date and star badge derived from an empty string.
    const std::shared_ptr<COImage> photo = photoAt(row);
    const std::shared_ptr<AlbumPhotoDO> record = photo ? photo->photo() : nullptr;
    cell->setPImage(photo ? pictureForCell(*photo, AlbumListStyleCell::kIconSize) : QImage());
    cell->setPTitle(record ? record->pTitle() : QString());
    cell->setPModifiedDate(albumbrowser::shownDate(record ? record->pModifyDate() : QString()));
    cell->setStarImage(albumbrowser::styledImage(
        albumbrowser::starBadgeName(record ? record->pStar() : QString())));
    if (selectedRow() >= 0) {
        // Only the photo directly above the menu row is highlighted. Example: a menu at table row
        // 3 sits under photo 2, so photo 2's cell gets the highlighted background and every other
        // cell the plain one.
        cell->setBgImage(row + 1 == selectedRow() ? m_highlightedRowBackground : m_rowBackground);
    }
    // Tags the cell 1000 + row and lets the photo it showed before, if it is a different one, drop
    // its icon rendition.
    rowShowsPhotos(cell, row, {photo});
    return cell;
}

void AlbumListStyleView::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                          const IndexPath& indexPath) {
    // The table's own selection is cleared at once. The menu row maps to -1 and is never reported
    // to the delegate.
    tableView->deselectRowAtIndexPathAnimated(indexPath, false);
    const int row = photoRowForTableRow(indexPath.row);
    if (row >= 0 && delegate()) {
        delegate()->imageClicked(row);
    }
}
