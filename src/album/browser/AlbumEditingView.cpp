/*
 * Serves the multi-select list to its table view: one row per photo, cells reused by identifier,
 * and table selection blocked so the check button reports taps. Each row is filled from the photo
 * at that index and its record, and it is ticked when the shared choice holds the record's pID.
 */
#include "album/browser/AlbumEditingView.h"

#include "album/browser/AlbumBrowserSupport.h"
#include "album/browser/AlbumListEditingCell.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"

using namespace platform;

namespace {

const QString kCellIdentifier = QStringLiteral("AlbumListEditingCell");

}  // namespace

AlbumEditingView::AlbumEditingView(const QRectF& frame, QObject* parent)
    : AlbumView(frame, parent) {
    // Loaded once here; cells get them only when first made.
    m_rowBackground = albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_tmlb_bg"));
    m_iconFrame = albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_xpkb"));
}

int AlbumEditingView::tableViewNumberOfRowsInSection(TableView*, int) {
    return imageCount();
}

std::optional<qreal> AlbumEditingView::tableViewHeightForRowAtIndexPath(TableView*,
                                                                        const IndexPath&) {
    return AlbumListStyleCell::kRowHeight;
}

std::optional<IndexPath> AlbumEditingView::tableViewWillSelectRowAtIndexPath(TableView*,
                                                                             const IndexPath&) {
    // Returning nullopt stops the table from selecting the row itself.
    return std::nullopt;  // the check button reports the tap
}

TableViewCell* AlbumEditingView::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                const IndexPath& indexPath) {
    auto* cell = qobject_cast<AlbumListEditingCell*>(
        tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        // Art is set only on a new cell; a reused cell still has it from when it was made.
        cell = new AlbumListEditingCell(kCellIdentifier);
        cell->setBgImage(m_rowBackground);
        cell->setFrameImage(m_iconFrame);
    }
    const int row = indexPath.row;
    const std::shared_ptr<COImage> photo = photoAt(row);
    // A row without a photo or record shows no picture or title, an empty date, the zero badge and
    // no tick.
    const std::shared_ptr<AlbumPhotoDO> record = photo ? photo->photo() : nullptr;
    cell->setDelegate(delegate());
    cell->setPImage(photo ? pictureForCell(*photo, AlbumListStyleCell::kIconSize) : QImage());
    cell->setPTitle(record ? record->pTitle() : QString());
    cell->setPModifiedDate(albumbrowser::shownDate(record ? record->pModifyDate() : QString()));
    cell->setStarImage(albumbrowser::styledImage(
        albumbrowser::starBadgeName(record ? record->pStar() : QString())));
    cell->setTableRowIndex(row);
    // With no choice set, no row is ticked.
    cell->setItemSelect(m_editPhotoList && record && m_editPhotoList->contains(record->pID()));
    rowShowsPhotos(cell, row, {photo});
    return cell;
}
