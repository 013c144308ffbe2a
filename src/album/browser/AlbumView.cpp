/*
 * Sets up the table the layouts fill and serves as its data source and delegate. The row model
 * adds one table row for an open menu and maps table rows back to photo rows around it. The
 * delegate supplies the count and the photos. rowShowsPhotos keeps weak references to each cell's
 * photos, so a refilled cell makes the photos it dropped release their icons. The destructor
 * detaches the table and the cells' destroyed connections.
 */
#include "album/browser/AlbumView.h"

#include <QtMath>

#include "album/browser/AlbumBrowserSupport.h"
#include "platform/ui/Window.h"
#include "shell/image/COImage.h"

using namespace platform;

AlbumView::AlbumView(const QRectF& frame, QObject* parent) : View(frame, parent) {
    // The table takes the view's bounds at construction; the autoresizing mask keeps it filling
    // the view when the view is resized.
    m_tableView = new TableView(QRectF(QPointF(0, 0), frame.size()), TableViewStyle::Plain);
    m_tableView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    addSubview(m_tableView);
}

AlbumView::~AlbumView() {
    // Unhooking first stops the table from calling back into this layout while the object is being
    // torn down.
    m_tableView->setDataSource(nullptr);
    m_tableView->setDelegate(nullptr);
    // The cells go with the table after this object's members: they must not reach them.
    for (const TableViewCell* cell : m_shownPhotos.keys()) {
        disconnect(cell, &QObject::destroyed, this, nullptr);
    }
}

void AlbumView::reloadData() {
    m_tableView->reloadData();
}

void AlbumView::selectRow(int row) {
    (void)row;
}

void AlbumView::unselectRow(int row) {
    (void)row;
}

int AlbumView::numberOfPhotoRows() {
    return imageCount();
}

int AlbumView::numberOfTableRows() {
    // Example: 10 photos with a menu open give 11 table rows.
    return numberOfPhotoRows() + (m_selectedRow >= 0 ? 1 : 0);
}

int AlbumView::photoRowForTableRow(int tableRow) const {
    if (m_selectedRow >= 0 && tableRow == m_selectedRow) {
        return -1;
    }
    // Example: with the menu at table row 3, rows 0 to 2 map to themselves, row 3 to -1 and row 4
    // to photo row 3. With no menu the mapping is the identity.
    return m_selectedRow >= 0 && tableRow > m_selectedRow ? tableRow - 1 : tableRow;
}

int AlbumView::imageCount() {
    // No delegate means no rows, and a negative count from the delegate is clamped to 0.
    return m_delegate ? std::max(0, m_delegate->numberOfImages()) : 0;
}

QImage AlbumView::pictureForCell(const COImage& photo, const QSizeF& points) const {
    // Example: a 64 by 64 point cell at scale 2 asks for 128 by 128 pixels; at 1.5 it asks for 96.
    // With no window at all the scale is 1.
    const Window* shownIn = window() ? window() : Window::keyWindow();
    const qreal scale = shownIn ? shownIn->scale() : 1.0;
    return albumbrowser::cellPicture(
        photo, QSize(qCeil(points.width() * scale), qCeil(points.height() * scale)));
}

std::shared_ptr<COImage> AlbumView::photoAt(int index) {
    return m_delegate ? m_delegate->previewImageAtIndex(index) : nullptr;
}

void AlbumView::rowShowsPhotos(TableViewCell* cell, int firstIndex,
                               const QList<std::shared_ptr<COImage>>& photos) {
    cell->setTag(kRowTagBase + firstIndex);
    // Connects only the first time a cell is seen; the lambda drops the cell's entry when it is
    // destroyed.
    if (!m_shownPhotos.contains(cell)) {
        // Cells of a table live as long as it does; forget them when they go.
        connect(cell, &QObject::destroyed, this, [this, cell] { m_shownPhotos.remove(cell); });
    }
    QList<std::weak_ptr<COImage>>& shown = m_shownPhotos[cell];
    for (const std::weak_ptr<COImage>& before : std::as_const(shown)) {
        const std::shared_ptr<COImage> photo = before.lock();
        // A photo this refill still shows keeps its icon; only photos that were dropped and are
        // still alive release theirs.
        if (photo && !photos.contains(photo)) {
            photo->removeIconImage();
        }
    }
    shown.clear();
    for (const auto& photo : photos) {
        // Null photos are not recorded.
        if (photo) {
            shown.append(photo);
        }
    }
}
