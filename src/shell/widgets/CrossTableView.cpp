/*
 * Serves a plain table as its own data source and delegate, turning flat cell indexes into table
 * rows of columns() cells each. Building a row first takes a reused row cell, whose old cells go
 * back to the pool. It then asks the owner for each cell of that row, places the cell in its slot
 * and re-marks the selected index. A tap recorded by the row cell becomes a cell index: the old
 * selection is cleared and the owner told. The pool and the selected index are the shared state;
 * reloadData clears both before the table rebuilds.
 */
#include "shell/widgets/CrossTableView.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "shell/widgets/CrossTableViewRowCell.h"

using platform::IndexPath;

namespace {

// Used for every row when the delegate gives no heights.
constexpr qreal kDefaultRowHeight = 44;

}  // namespace

CrossTableView::CrossTableView(const QRectF& frame, QObject* parent)
    : TableView(frame, platform::TableViewStyle::Plain, parent) {
    // The table's own queries (row count, cells, heights, taps) then land in the private overrides
    // below, which turn them into cell indexes.
    setDataSource(this);
    setDelegate(this);
    setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    setClipsToBounds(true);
    // The observer goes with the grid.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, kMemoryWarningNotification, [this](const platform::Notification&) { emptyPool(); });
}

CrossTableView::~CrossTableView() {
    // The table must not call back into the parts of the grid already gone.
    setDataSource(nullptr);
    setDelegate(nullptr);
}

// Owner operations -------------------------------------------------------------------------------

void CrossTableView::reloadData() {
    // Emptying first means no cell from the old data is handed out again, and clearing the
    // selection keeps the rebuilt rows from marking a stale index.
    emptyPool();
    m_selectedIndex = kNoSelection;
    TableView::reloadData();
}

CrossTableViewCell* CrossTableView::dequeueReusableCrossCellWithIdentifier(
    const QString& identifier) {
    if (identifier.isEmpty()) {
        return nullptr;
    }
    auto it = m_queuePool.find(identifier);
    // takeLast can yield null when a pooled cell was destroyed meanwhile; such entries are dropped
    // and the search goes on until a live cell turns up or the list is empty.
    while (it != m_queuePool.end() && !it->isEmpty()) {
        if (CrossTableViewCell* cell = it->takeLast()) {
            return cell;
        }
    }
    return nullptr;
}

CrossTableViewCell* CrossTableView::cellForRowAtIndex(quint32 index) const {
    const quint32 perRow = columns();
    // Table rows are ints, so an index whose row would pass INT_MAX finds nothing.
    if (perRow == 0 || index / perRow > quint32(std::numeric_limits<int>::max())) {
        return nullptr;
    }
    const platform::TableViewCell* row = cellForRowAtIndexPath(IndexPath{0, int(index / perRow)});
    if (!row) {
        return nullptr;
    }
    const QList<platform::View*>& cells = row->contentView()->subviews();
    // The cells sit in the row's content view in slot order, so index 7 at 3 per row is the second
    // subview of row 2.
    const quint32 place = index % perRow;
    return place < quint32(cells.size()) ? qobject_cast<CrossTableViewCell*>(cells[place])
                                         : nullptr;
}

void CrossTableView::scrollToRowAtIndexAtScrollPositionAnimated(
    quint32 index, platform::TableViewScrollPosition position, bool animated) {
    const quint32 perRow = columns();
    if (perRow == 0 || index / perRow > quint32(std::numeric_limits<int>::max())) {
        return;
    }
    scrollToRowAtIndexPathAtScrollPositionAnimated(IndexPath{0, int(index / perRow)}, position,
                                                   animated);
}

void CrossTableView::deselectCellAtIndex(quint32 index) {
    // Only the recorded selection is cleared; any other index leaves everything as it is.
    if (index != m_selectedIndex) {
        return;
    }
    if (CrossTableViewCell* cell = cellForRowAtIndex(index)) {
        cell->setSelected(false);
    }
    m_selectedIndex = kNoSelection;
}

// Rows -------------------------------------------------------------------------------------------

quint32 CrossTableView::columns() const {
    CrossTableViewDataSource* source = theDataSource();
    if (!source) {
        return 0;
    }
    // Asking the count changes nothing, though the data source is handed a changeable grid.
    return source->crossTableViewColumnsPerRow(const_cast<CrossTableView*>(this));
}

int CrossTableView::tableViewNumberOfRowsInSection(TableView*, int) {
    if (!theDataSource()) {
        return 0;
    }
    const quint64 cells = theDataSource()->crossTableViewNumberOfCells(this);
    const quint64 perRow = columns();
    if (perRow == 0) {
        platform::log(QStringLiteral("Error: the grid's data source gives 0 cells per row"));
        return 0;
    }
    // Rounds up so a short last row still shows: 10 cells at 3 per row give (10 + 2) / 3 = 4 rows,
    // capped at INT_MAX.
    return int(std::min<quint64>((cells + perRow - 1) / perRow, std::numeric_limits<int>::max()));
}

qreal CrossTableView::heightOfRow(int row) {
    CrossTableViewDelegate* owner = theDelegate();
    if (!owner || !owner->hasHeightForRowAtIndex() || !theDataSource()) {
        return kDefaultRowHeight;
    }
    const quint64 perRow = columns();
    const quint64 cells = theDataSource()->crossTableViewNumberOfCells(this);
    qreal height = 0;
    // Covers only this row's cells and stops at the cell count for a short last row: row 3 of 10
    // cells at 3 per row looks at index 9 alone.
    for (quint64 i = quint64(row) * perRow; i < std::min((quint64(row) + 1) * perRow, cells); ++i) {
        height = std::max(height, owner->crossTableViewHeightForRowAtIndex(this, quint32(i)));
    }
    return height;
}

std::optional<qreal> CrossTableView::tableViewHeightForRowAtIndexPath(TableView*,
                                                                      const IndexPath& indexPath) {
    return heightOfRow(indexPath.row);
}

CrossTableViewRowCell* CrossTableView::reusedRowCell() {
    auto* row =
        qobject_cast<CrossTableViewRowCell*>(dequeueReusableCellWithIdentifier(kRowCellIdentifier));
    if (!row) {
        return nullptr;
    }
    // The row's old cells go back to the pool for the data source to take again.
    const QList<platform::View*> old = row->contentView()->subviews();
    for (platform::View* view : old) {
        view->removeFromSuperview();
        auto* cell = qobject_cast<CrossTableViewCell*>(view);
        // Cells without an identifier are never pooled, and a view with another parent is left to
        // that parent.
        if (cell && !cell->ident().isEmpty()) {
            cell->resetData();
            pool(cell);
        } else if (view->parent() == this) {
            view->deleteLater();  // not reusable, and nobody else holds it
        }
    }
    return row;
}

void CrossTableView::pool(CrossTableViewCell* cell) {
    QList<QPointer<CrossTableViewCell>>& list = m_queuePool[cell->ident()];
    if (!list.contains(cell)) {
        list.append(cell);
    }
}

void CrossTableView::emptyPool() {
    // The pool is swapped out before any deletion, so it is already empty by then. Only cells the
    // grid owns and no row shows are deleted; a shown cell stays with its row.
    const Pool old = std::exchange(m_queuePool, Pool());
    for (const QList<QPointer<CrossTableViewCell>>& list : old) {
        for (CrossTableViewCell* cell : list) {
            if (cell && cell->parent() == this && !cell->superview()) {
                cell->deleteLater();
            }
        }
    }
}

platform::TableViewCell* CrossTableView::tableViewCellForRowAtIndexPath(
    TableView*, const IndexPath& indexPath) {
    CrossTableViewRowCell* row = reusedRowCell();
    if (!row) {
        row = new CrossTableViewRowCell(kRowCellIdentifier);
    }
    // Clears the tap place left over from the row's earlier use, so it is not read as a new tap.
    row->setSelectedIndex(CrossTableViewRowCell::kNoCell);
    const quint64 perRow = columns();
    if (perRow == 0 || !theDataSource()) {
        return row;
    }
    const quint64 first = quint64(indexPath.row) * perRow;
    const quint64 end =
        std::min(first + perRow, quint64(theDataSource()->crossTableViewNumberOfCells(this)));
    const qreal height = heightOfRow(indexPath.row);
    // Slots share the grid's width evenly: 300 points at 3 per row give 100-point slots.
    const qreal width = bounds().width() / qreal(perRow);
    QPointer<CrossTableView> self(this);
    QPointer<CrossTableViewRowCell> guard(row);
    for (quint64 i = first; i < end; ++i) {
        CrossTableViewDataSource* source = theDataSource();
        if (!source) {
            break;
        }
        CrossTableViewCell* cell = source->crossTableViewCellForRowAtIndex(this, quint32(i));
        // The data source may destroy the grid or this row while making a cell; then nothing more
        // is done, and the row is returned only if it still exists.
        if (!self || !guard) {
            return guard;
        }
        if (!cell) {
            platform::log(
                QStringLiteral("Error: the grid's data source gave no cell for %1").arg(i));
            continue;
        }
        // A data source may hand back a pooled cell without dequeuing it.
        if (auto pooled = m_queuePool.find(cell->ident()); pooled != m_queuePool.end()) {
            // Taking it out keeps the pool from handing the same cell out again while it is shown.
            pooled->removeAll(cell);
        }
        if (!cell->parent()) {
            // A parentless cell becomes the grid's, so emptyPool or reusedRowCell can later delete
            // it.
            cell->setParent(this);
        }
        // A row rebuilt after scrolling back shows the selected index as selected again.
        if (i == m_selectedIndex) {
            cell->setSelected(true);
        }
        const qreal place = qreal(i - first);
        // A zero frame gets the whole slot; a sized cell keeps its size and is centred in its
        // slot, e.g. slot 1 of 100-point slots is centred at x 150.
        if (cell->frame() == QRectF()) {
            cell->setFrame(QRectF(place * width, 0, width, height));
        } else {
            cell->setCenter(QPointF((place + 0.5) * width, height / 2));
        }
        row->contentView()->addSubview(cell);
    }
    return row;
}

// Taps -------------------------------------------------------------------------------------------

void CrossTableView::tableViewDidSelectRowAtIndexPath(TableView*, const IndexPath& indexPath) {
    auto* row = qobject_cast<CrossTableViewRowCell*>(cellForRowAtIndexPath(indexPath));
    CrossTableViewDelegate* owner = theDelegate();
    if (!row || row->selectedIndex() == CrossTableViewRowCell::kNoCell || !owner ||
        !owner->hasDidSelectRowAtIndex()) {
        return;
    }
    // The place in the row plus the row's first index: place 1 in row 2 at 3 per row is index 7.
    const quint32 tapped = row->selectedIndex() + quint32(indexPath.row) * columns();
    // The old cell is unmarked before the owner hears of the tap, so only one cell looks selected.
    if (CrossTableViewCell* previous = cellForRowAtIndex(m_selectedIndex)) {
        previous->setSelected(false);
    }
    // The owner may destroy the grid while handling the tap; then nothing else is touched.
    QPointer<CrossTableView> self(this);
    owner->crossTableViewDidSelectRowAtIndex(this, tapped);
    if (!self) {
        return;
    }
    // Looked up again after the owner's call, since the owner may have changed the rows meanwhile.
    if (CrossTableViewCell* cell = cellForRowAtIndex(tapped)) {
        cell->setSelected(true);
    }
    m_selectedIndex = tapped;
}
