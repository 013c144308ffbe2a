/*
 * Builds the table rows of the photo grid: each photo row shows up to kColumns photos, and the
 * table rows that photoRowForTableRow maps to a negative value hold the photo menu cell instead.
 * The constructor loads the frame, selected-frame and mask images once for every frame style.
 * tableViewCellForRowAtIndexPath then hands those images to new cells and fills each cell's
 * columns from imageCount and photoAt. Row selection by the table is refused, so taps reach the
 * buttons inside the cells.
 */
#include "album/browser/AlbumGridStyleView.h"

#include <QRandomGenerator>

#include "album/browser/AlbumBrowserSupport.h"
#include "album/browser/AlbumGridStyleCell.h"
#include "shell/image/COImage.h"
#include "shell/storage/AlbumPhotoDO.h"

using namespace platform;

namespace {

// Used both to dequeue and to construct cells, so a dequeued cell is always an AlbumGridStyleCell
// made below.
const QString kCellIdentifier = QStringLiteral("AlbumGridStyleCell");
// The size each photo is rendered at by pictureForCell before it is given to a column.
constexpr QSizeF kPhotoSize(AlbumGridStyleCell::kPhotoWidth, AlbumGridStyleCell::kPhotoHeight);

}  // namespace

AlbumGridStyleView::AlbumGridStyleView(const QRectF& frame, QObject* parent)
    : AlbumView(frame, parent) {
    // Style indices run from 0 to kFrameStyles - 1, while the image names carry style + 1, so
    // index 0 loads the names ending in 1.
    for (int style = 0; style < kFrameStyles; ++style) {
        const QString number = QString::number(style + 1);
        m_frames.at(style) =
            albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_bk") + number);
        m_selectedFrames.at(style) =
            albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_hk") + number);
        m_masks.at(style) =
            albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_hbk") + number);
    }
    m_menuFrame = albumbrowser::styledImage(QStringLiteral("AlbumBrowser/al_aj_bg"));
}

// Rounds up so a partly filled last row still counts: 7 photos give 7 / 3 + 1 = 3 rows, 6 give 2
// and 0 give 0.
int AlbumGridStyleView::numberOfPhotoRows() {
    const int n = imageCount();
    return n / kColumns + (n % kColumns > 0 ? 1 : 0);
}

int AlbumGridStyleView::tableViewNumberOfRowsInSection(TableView*, int) {
    return numberOfTableRows();
}

std::optional<qreal> AlbumGridStyleView::tableViewHeightForRowAtIndexPath(
    TableView*, const IndexPath& indexPath) {
    // A negative photo row marks the menu row, which takes the button cell's height; every other
    // row is a photo row of kPhotoRowHeight.
    return photoRowForTableRow(indexPath.row) < 0 ? AlbumButtonCell::kRowHeight : kPhotoRowHeight;
}

std::optional<IndexPath> AlbumGridStyleView::tableViewWillSelectRowAtIndexPath(TableView*,
                                                                               const IndexPath&) {
    return std::nullopt;  // taps go to the cells' buttons
}

TableViewCell* AlbumGridStyleView::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                  const IndexPath& indexPath) {
    const int row = photoRowForTableRow(indexPath.row);
    if (row < 0) {
        // A new menu cell is built each time, given the current selected column so its arrow
        // points at the tapped photo.
        auto* menu = new AlbumButtonCell;
        menu->setFrameImage(m_menuFrame);
        menu->setDelegate(delegate());
        menu->setArrowPos(selectedCow());
        if (m_buttonCell) {
            m_buttonCell->deleteLater();  // the table keeps cells without an identifier
        }
        // Only the latest menu cell is tracked; the QPointer becomes null on its own once that
        // cell is deleted.
        m_buttonCell = menu;
        return menu;
    }

    auto* cell = qobject_cast<AlbumGridStyleCell*>(
        tableView->dequeueReusableCellWithIdentifier(kCellIdentifier));
    // Frame styles are drawn only when a cell is created, so a reused cell keeps the styles its
    // columns were first given.
    if (!cell) {
        cell = new AlbumGridStyleCell(kCellIdentifier);
        cell->setDelegate(delegate());
        for (int column = 0; column < kColumns; ++column) {
            // Each column gets its own random style, one of kFrameStyles, so one row can mix
            // frames.
            const int style = static_cast<int>(QRandomGenerator::global()->bounded(kFrameStyles));
            cell->setFrameStyle(column, style);
            cell->setFrameImage(column, m_frames.at(style));
            cell->setSelectedFrameImage(column, m_selectedFrames.at(style));
            cell->setMaskImage(column, m_masks.at(style));
            cell->setStarImageViewPosition(column, style);
        }
    }

    const int n = imageCount();
    QList<std::shared_ptr<COImage>> shown;
    for (int column = 0; column < kColumns; ++column) {
        // Photo index of this column: for row 2, the columns ask for photos 6, 7 and 8.
        const int index = kColumns * row + column;
        // Columns past the last photo get no photo and are cleared below, which leaves blanks at
        // the end of the last row; the first column is always asked.
        const std::shared_ptr<COImage> photo = column == 0 || index < n ? photoAt(index) : nullptr;
        shown.append(photo);
        // A photo without a stored record still gets a badge, looked up from an empty star value.
        const std::shared_ptr<AlbumPhotoDO> record = photo ? photo->photo() : nullptr;
        cell->setImage(column, photo ? pictureForCell(*photo, kPhotoSize) : QImage());
        cell->setStarImage(column, photo ? albumbrowser::styledImage(albumbrowser::starBadgeName(
                                               record ? record->pStar() : QString()))
                                         : QImage());
    }
    cell->setTableRowIndex(row);
    // Passes the index of the row's first photo (6 for row 2) with the photos just set, in column
    // order.
    rowShowsPhotos(cell, kColumns * row, shown);
    // A column is marked only when the view's selected row equals this photo row plus one, e.g.
    // selectedRow() 3 for photo row 2; otherwise -1 clears any mark left over from the cell's
    // earlier use.
    cell->setSelectedCow(selectedRow() > 0 && selectedRow() == row + 1 ? selectedCow() : -1);
    return cell;
}
