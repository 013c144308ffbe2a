// Kept whole past 600 lines: layout, cell reuse, selection, editing and row animations all work on
// the one row geometry this file keeps.
#include "platform/ui/TableView.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <QSet>

#include "platform/core/Log.h"
#include "platform/ui/TableRowInteraction.h"
#include "platform/ui/TableRowUpdate.h"

namespace platform {
namespace {

QString describe(const IndexPath& path) {
    return QStringLiteral("section %1 row %2").arg(path.section).arg(path.row);
}

}  // namespace

TableView::TableView(const QRectF& frame, TableViewStyle style, QObject* parent)
    : ScrollView(frame, parent),
      m_style(style),
      m_sectionHeaderHeight(style == TableViewStyle::Grouped ? 10 : 22),
      m_sectionFooterHeight(style == TableViewStyle::Grouped ? 10 : 22),
      m_separatorColor(style == TableViewStyle::Grouped ? QColor(171, 171, 171)
                                                        : QColor(224, 224, 224)),
      m_sectionViews(this) {
    // Receives every touch forwarded below, and reports the reordering cell and the row
    // displacements that layoutCells uses.
    m_rows = std::make_unique<TableRowInteraction>(this);
    setAlwaysBounceVertical(true);
    if (style == TableViewStyle::Plain) {
        setBackgroundColor(Qt::white);
    }
}

TableView::~TableView() = default;

// Setters that change which rows exist or how tall they are only mark the table; the reload itself
// happens through loadIfNeeded, in the next layout pass or at the first query.
void TableView::setDataSource(TableViewDataSource* dataSource) {
    m_dataSource.reset(dataSource);
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    m_tableDelegate.reset(delegate);
    // The same object also serves as the scroll view's delegate.
    ScrollView::setDelegate(delegate);
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setRowHeight(qreal height) {
    m_rowHeight = height;
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(qreal height) {
    m_sectionHeaderHeight = height;
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(qreal height) {
    m_sectionFooterHeight = height;
    m_needsReload = true;
    setNeedsLayout();
}

void TableView::setTableHeaderView(View* view) {
    replaceTableHeaderOrFooter(m_tableHeaderView, view);
}

void TableView::setTableFooterView(View* view) {
    replaceTableHeaderOrFooter(m_tableFooterView, view);
}

// Both scroll with the rows: a new one moves everything below it.
void TableView::replaceTableHeaderOrFooter(QPointer<View>& slot, View* view) {
    // Proceeds only when replaceKeptSubview returns true. buildLayout then rereads just the table
    // header and footer heights, without asking the data source again, and everything below
    // shifts.
    if (!replaceKeptSubview(slot, view)) {
        return;
    }
    if (view) {
        addSubview(view);
    }
    buildLayout();
    layoutContents();
}

void TableView::setBackgroundView(View* view) {
    if (!replaceKeptSubview(m_backgroundView, view)) {
        return;
    }
    if (view) {
        // Index 0 puts the background under every cell and section view; obtainCell inserts cells
        // just above it.
        insertSubviewAtIndex(view, 0);
        view->setFrame(bounds());
    }
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    m_separatorStyle = style;
    // Visible cells are reconfigured at once; cells off the screen pick up the new style when
    // configureCell next runs for them.
    for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
        if (it.value()) {
            configureCell(it.value(), it.key());
        }
    }
    update();
}

void TableView::setSeparatorColor(const QColor& color) {
    m_separatorColor = color;
    // Reuses setSeparatorStyle to push the new colour to the visible cells.
    setSeparatorStyle(m_separatorStyle);
}

void TableView::setEditingAnimated(bool editing, bool) {
    if (editing == m_editing) {
        return;
    }
    // A reorder in progress and an open delete confirmation are dropped before the mode changes.
    m_rows->cancelReorder();
    hideDeleteConfirmation();
    m_editing = editing;
    for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
        if (it.value()) {
            // Highlight is cleared so that no row stays lit across the mode switch.
            it.value()->setHighlighted(false);
            configureCell(it.value(), it.key());
        }
    }
}

// Loading and layout -----------------------------------------------------------------------------

void TableView::loadIfNeeded() const {
    // Skipped while layoutCells runs, so a data-source or delegate callback that queries the table
    // during layout cannot reload and rebuild the cell map under that loop. The const_cast lets
    // the const queries trigger the reload.
    if (m_needsReload && !m_layingOut) {
        const_cast<TableView*>(this)->reloadData();
    }
}

void TableView::reloadData() {
    m_needsReload = false;
    m_rows->cancelReorder();
    hideDeleteConfirmation();
    // The data may have changed under every cell: all of them go back to the pool.
    const auto cells = m_visibleCells;
    m_visibleCells.clear();
    for (const QPointer<TableViewCell>& cell : cells) {
        if (cell) {
            recycle(cell);
        }
    }
    // Selection does not survive a full reload.
    m_selected.reset();
    rebuildLayout();
    layoutContents();
}

void TableView::rebuildLayout() {
    m_sectionViews.clear();
    m_sections.clear();
    TableViewDataSource* source = dataSource();
    // Negative counts from the data source are treated as 0. dataSource() is read again on each
    // pass because a callback may replace it.
    const int sectionCount = source ? std::max(0, source->numberOfSectionsInTableView(this)) : 0;
    for (int s = 0; s < sectionCount && dataSource(); ++s) {
        TableLayout::Section section;
        const int rows = std::max(0, dataSource()->tableViewNumberOfRowsInSection(this, s));
        section.rowHeights.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            const IndexPath path{s, r};
            // A delegate that returns nullopt for a row leaves that row at m_rowHeight, so per-row
            // heights can mix with the default.
            section.rowHeights.append(
                delegate()
                    ? delegate()->tableViewHeightForRowAtIndexPath(this, path).value_or(m_rowHeight)
                    : m_rowHeight);
        }
        // Section views must be added in order, because TableSectionViews indexes its entries by
        // append order.
        m_sectionViews.addSection(s, section);
        m_sections.append(section);
    }
    buildLayout();
}

void TableView::buildLayout() {
    // The table header and footer heights come from those views' current frames, not from the data
    // source.
    const qreal headerHeight = m_tableHeaderView ? m_tableHeaderView->frame().height() : 0;
    const qreal footerHeight = m_tableFooterView ? m_tableFooterView->frame().height() : 0;
    m_layout.build(headerHeight, m_sections, footerHeight);
}

void TableView::layoutSubviews() {
    loadIfNeeded();
    layoutContents();
}

void TableView::boundsDidChange() {
    // With a reload pending, the layout is stale; the next layoutSubviews reloads first.
    if (!m_needsReload) {
        layoutContents();
    }
}

void TableView::layoutContents() {
    if (m_layingOut) {
        return;
    }
    // Content width follows the bounds, and content height is the layout's total.
    setContentSize(QSizeF(bounds().width(), m_layout.contentHeight()));
    layoutCells();
    placeSectionViews();
    update();
}

void TableView::layoutCells() {
    if (m_layingOut) {
        return;
    }
    // The rollback clears m_layingOut on every return path, including the early returns taken
    // after a callback destroys the table.
    QScopedValueRollback<bool> guard(m_layingOut, true);
    // Data-source and delegate calls below may delete the table; self then turns null, and the
    // method returns without touching members.
    QPointer<TableView> self(this);
    const QRectF visible = bounds();
    const QList<IndexPath> wanted = m_layout.rowsBetween(visible.top(), visible.bottom());
    const QSet<IndexPath> wantedSet(wanted.cbegin(), wanted.cend());
    // The cell being dragged for reorder is neither recycled when off the screen nor given a frame
    // here; m_rows positions it.
    TableViewCell* dragged = m_rows->reorderingCell();
    // Rows that left the screen give their cells back first, for the new rows to reuse.
    for (auto it = m_visibleCells.begin(); it != m_visibleCells.end();) {
        if (!it.value()) {
            it = m_visibleCells.erase(it);
        } else if (!wantedSet.contains(it.key()) && it.value() != dragged) {
            recycle(it.value());
            it = m_visibleCells.erase(it);
        } else {
            ++it;
        }
    }
    // Cells new to the screen in this pass; they get the willDisplay callback only after every
    // cell has its frame.
    QList<IndexPath> fresh;
    for (const IndexPath& path : wanted) {
        if (m_visibleCells.contains(path)) {
            continue;
        }
        TableViewCell* cell = obtainCell(path);
        if (!self) {
            return;
        }
        if (cell) {
            m_visibleCells.insert(path, cell);
            fresh.append(path);
        }
    }
    const qreal width = visible.width();
    for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
        TableViewCell* cell = it.value();
        if (!cell || cell == dragged) {
            continue;
        }
        const IndexPath& path = it.key();
        // The frame is the layout's row rectangle, shifted vertically by whatever displacement the
        // row interaction reports for that path.
        cell->setFrame(QRectF(0, m_layout.rowTop(path) + m_rows->displacement(path), width,
                              m_layout.rowHeight(path)));
        // Marking the cell first makes layoutIfNeeded lay out its contents for the new frame right
        // away.
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
    }
    for (const IndexPath& path : fresh) {
        TableViewCell* cell = m_visibleCells.value(path);
        if (cell && delegate()) {
            delegate()->tableViewWillDisplayCellForRowAtIndexPath(this, cell, path);
            if (!self) {
                return;
            }
        }
    }
}

void TableView::placeSectionViews() {
    const QRectF visible = bounds();
    const qreal width = visible.width();
    if (m_backgroundView) {
        m_backgroundView->setFrame(visible);
    }
    if (m_tableHeaderView) {
        m_tableHeaderView->setFrame(QRectF(0, 0, width, m_layout.tableHeaderHeight()));
    }
    if (m_tableFooterView) {
        m_tableFooterView->setFrame(
            QRectF(0, m_layout.tableFooterTop(), width, m_tableFooterView->frame().height()));
    }
    m_sectionViews.place(m_layout);
}

TableViewCell* TableView::obtainCell(const IndexPath& path) {
    if (!dataSource()) {
        return nullptr;
    }
    QPointer<TableView> self(this);
    TableViewCell* cell = dataSource()->tableViewCellForRowAtIndexPath(this, path);
    if (!self) {
        return nullptr;
    }
    if (!cell) {
        log(QStringLiteral("Error: the table's data source gave no cell for %1")
                .arg(describe(path)));
        return nullptr;
    }
    // A cell already shown at another row is refused; entering it into the map twice would place
    // one view at two rows.
    for (const QPointer<TableViewCell>& shown : std::as_const(m_visibleCells)) {
        if (shown == cell) {
            log(QStringLiteral("Error: the table's data source gave the cell of another row for %1")
                    .arg(describe(path)));
            return nullptr;
        }
    }
    // A data source may hand back a pooled cell without dequeuing it.
    m_reusePool[cell->reuseIdentifier()].removeAll(cell);
    if (cell->superview() != this) {
        // Cells go just above the background view when it is this table's subview, and at index 0
        // otherwise, so they draw over the background but below later subviews.
        const int above = m_backgroundView && m_backgroundView->superview() == this
                              ? int(subviews().indexOf(m_backgroundView)) + 1
                              : 0;
        insertSubviewAtIndex(cell, above);
    }
    cell->setHidden(false);
    configureCell(cell, path);
    return cell;
}

void TableView::configureCell(TableViewCell* cell, const IndexPath& path) {
    using Position = TableViewCell::GroupPosition;
    cell->setTable(this);
    Position position = Position::Plain;
    if (m_style == TableViewStyle::Grouped) {
        // Example: with three rows, rows 0, 1 and 2 become Top, Middle and Bottom; a section of
        // one row, or of none, gives Single.
        const int rows = m_layout.rowCount(path.section);
        position = rows <= 1              ? Position::Single
                   : path.row == 0        ? Position::Top
                   : path.row == rows - 1 ? Position::Bottom
                                          : Position::Middle;
    }
    cell->setPlacement(position, m_separatorStyle, m_separatorColor);
    TableViewCellEditingStyle editingStyle = TableViewCellEditingStyle::None;
    bool reorder = false;
    if (TableViewDataSource* source = dataSource()) {
        // An editable row gets the delegate's style, or Delete when there is no delegate; a row
        // that is not editable keeps None.
        if (source->tableViewCanEditRowAtIndexPath(this, path)) {
            editingStyle = delegate()
                               ? delegate()->tableViewEditingStyleForRowAtIndexPath(this, path)
                               : TableViewCellEditingStyle::Delete;
        }
        // Reorder controls need both the data source's move handler and its permission for this
        // row.
        reorder = source->hasMoveRowAtIndexPathToIndexPath() &&
                  source->tableViewCanMoveRowAtIndexPath(this, path);
    }
    cell->setEditingControls(editingStyle, reorder);
    cell->setEditingAnimated(m_editing, false);
    cell->setSelected(m_selected == path);
    // Only the row in m_confirmationRow shows the button. Any other cell still showing one, such
    // as a reused cell, has it cleared.
    if (m_confirmationRow == path) {
        cell->setDeleteConfirmation(
            true,
            delegate()
                ? delegate()->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(this, path)
                : QStringLiteral("Delete"));
    } else if (cell->showingDeleteConfirmation()) {
        cell->setDeleteConfirmation(false, {});
    }
}

void TableView::recycle(TableViewCell* cell) {
    cell->setHidden(true);
    cell->setHighlighted(false);
    // Cells with an empty identifier are only hidden and never pooled, so dequeue cannot return
    // them. The contains check keeps a cell from entering its pool twice.
    if (!cell->reuseIdentifier().isEmpty()) {
        QList<QPointer<TableViewCell>>& pool = m_reusePool[cell->reuseIdentifier()];
        if (!pool.contains(cell)) {
            pool.append(cell);
        }
    }
}

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier) {
    auto it = m_reusePool.find(identifier);
    // Destroyed cells popped from the pool are skipped and the loop tries the next one; the cell
    // recycled last is returned first.
    while (!identifier.isEmpty() && it != m_reusePool.end() && !it->isEmpty()) {
        QPointer<TableViewCell> cell = it->takeLast();
        if (cell) {
            cell->prepareForReuse();
            return cell;
        }
    }
    return nullptr;
}

// Queries ----------------------------------------------------------------------------------------

int TableView::numberOfSections() const {
    // Queries first apply any pending reload, so that counts match the data source.
    loadIfNeeded();
    return m_layout.sectionCount();
}

int TableView::numberOfRowsInSection(int section) const {
    loadIfNeeded();
    return m_layout.rowCount(section);
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const {
    loadIfNeeded();
    // Includes the row of a cell being dragged for reorder, since layoutCells keeps that cell in
    // the map even off the screen.
    return m_visibleCells.keys();
}

QList<TableViewCell*> TableView::visibleCells() const {
    loadIfNeeded();
    QList<TableViewCell*> cells;
    for (const QPointer<TableViewCell>& cell : m_visibleCells) {
        if (cell) {
            cells.append(cell);
        }
    }
    return cells;
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& path) const {
    loadIfNeeded();
    // A path the layout lacks gives an empty rectangle.
    if (!m_layout.contains(path)) {
        return {};
    }
    return QRectF(0, m_layout.rowTop(path), bounds().width(), m_layout.rowHeight(path));
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF& point) const {
    loadIfNeeded();
    return m_layout.rowAt(point.y());
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    // Only visible cells are searched, so a row off the screen or a null cell gives nullopt.
    // Unlike the other queries, this one does not load.
    for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
        if (cell && it.value() == cell) {
            return it.key();
        }
    }
    return std::nullopt;
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& path) const {
    loadIfNeeded();
    return m_visibleCells.value(path);
}

void TableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& path,
                                                               TableViewScrollPosition position,
                                                               bool animated) {
    loadIfNeeded();
    if (!m_layout.contains(path)) {
        log(QStringLiteral("Error: cannot scroll the table to %1, which it does not have")
                .arg(describe(path)));
        return;
    }
    const QRectF row = rectForRowAtIndexPath(path);
    const qreal height = bounds().height();
    // Example for Middle: a row from 440 to 484 in a view 400 high gives y = 462 − 200 = 262,
    // which is then clamped to the scrollable range.
    qreal y = 0;
    switch (position) {
        case TableViewScrollPosition::None:
            // None scrolls just far enough to show the row.
            scrollRectToVisibleAnimated(row, animated);
            return;
        case TableViewScrollPosition::Top:
            y = row.top();
            break;
        case TableViewScrollPosition::Middle:
            y = row.center().y() - height / 2;
            break;
        case TableViewScrollPosition::Bottom:
            y = row.bottom() - height;
            break;
    }
    y = std::clamp(y, minimumContentOffset().y(), maximumContentOffset().y());
    setContentOffsetAnimated(QPointF(contentOffset().x(), y), animated);
}

// Selection --------------------------------------------------------------------------------------

void TableView::setSelectionTo(const std::optional<IndexPath>& path) {
    // The old cell is turned off before the new one is turned on, so reselecting the same row
    // leaves it selected. Rows off the screen pick up their state in configureCell.
    if (m_selected) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_selected)) {
            cell->setSelected(false);
        }
    }
    m_selected = path;
    if (m_selected) {
        if (TableViewCell* cell = cellForRowAtIndexPath(*m_selected)) {
            cell->setSelected(true);
        }
    }
}

void TableView::selectRowAtIndexPathAnimatedScrollPosition(const IndexPath& path, bool animated,
                                                           TableViewScrollPosition position) {
    loadIfNeeded();
    if (!m_layout.contains(path)) {
        log(QStringLiteral("Error: cannot select %1 of the table, which it does not have")
                .arg(describe(path)));
        return;
    }
    setSelectionTo(path);
    if (position != TableViewScrollPosition::None) {
        scrollToRowAtIndexPathAtScrollPositionAnimated(path, position, animated);
    }
}

void TableView::deselectRowAtIndexPathAnimated(const IndexPath& path, bool) {
    if (m_selected == path) {
        setSelectionTo(std::nullopt);
    }
}

void TableView::userSelectRow(const IndexPath& path) {
    QPointer<TableView> self(this);
    std::optional<IndexPath> target = path;
    if (delegate()) {
        // The delegate may redirect the selection to another row, or veto it with nullopt.
        target = delegate()->tableViewWillSelectRowAtIndexPath(this, path);
        if (!self) {
            return;
        }
    }
    // Checked again here, since a redirected path may not exist.
    if (!target || !m_layout.contains(*target)) {
        return;
    }
    // A deselect is reported only when a different row was selected; tapping the selected row
    // again reports just another didSelect.
    if (m_selected && *m_selected != *target) {
        const IndexPath previous = *m_selected;
        setSelectionTo(std::nullopt);
        if (delegate()) {
            delegate()->tableViewDidDeselectRowAtIndexPath(this, previous);
            if (!self) {
                return;
            }
        }
    }
    setSelectionTo(target);
    if (delegate()) {
        delegate()->tableViewDidSelectRowAtIndexPath(this, *target);
    }
}

// Row updates ------------------------------------------------------------------------------------

void TableView::beginUpdates() {
    ++m_updateDepth;
}

void TableView::endUpdates() {
    // An unmatched endUpdates is logged and the depth set back to 0 instead of going negative.
    if (m_updateDepth <= 0) {
        log(QStringLiteral("Error: endUpdates without beginUpdates on a table"));
        m_updateDepth = 0;
        return;
    }
    // Only the outermost endUpdates applies the batch; the exchanges leave the pending lists empty
    // for the next batch.
    if (--m_updateDepth > 0) {
        return;
    }
    applyUpdates(TableRowUpdate(std::exchange(m_pendingDeletes, {}),
                                std::exchange(m_pendingInserts, {}),
                                std::exchange(m_pendingReloads, {})));
}

void TableView::insertRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& paths,
                                                       TableViewRowAnimation) {
    // Between beginUpdates and endUpdates, calls accumulate; outside them, each call applies at
    // once as its own batch.
    if (m_updateDepth > 0) {
        m_pendingInserts += paths;
    } else {
        applyUpdates(TableRowUpdate({}, paths, {}));
    }
}

void TableView::deleteRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& paths,
                                                       TableViewRowAnimation) {
    if (m_updateDepth > 0) {
        m_pendingDeletes += paths;
    } else {
        applyUpdates(TableRowUpdate(paths, {}, {}));
    }
}

void TableView::reloadRowsAtIndexPathsWithRowAnimation(const QList<IndexPath>& paths,
                                                       TableViewRowAnimation) {
    if (m_updateDepth > 0) {
        m_pendingReloads += paths;
    } else {
        applyUpdates(TableRowUpdate({}, {}, paths));
    }
}

void TableView::applyUpdates(const TableRowUpdate& update) {
    if (m_needsReload || !dataSource()) {
        reloadData();  // nothing shown yet to keep
        return;
    }
    m_rows->cancelReorder();
    hideDeleteConfirmation();
    // before comes from the layout built at the last load and after from the data source now;
    // TableRowUpdate checks whether the batch accounts for the difference.
    QList<int> before;
    QList<int> after;
    for (int s = 0; s < m_layout.sectionCount(); ++s) {
        before.append(m_layout.rowCount(s));
    }
    const int sections = dataSource()->numberOfSectionsInTableView(this);
    for (int s = 0; s < sections && dataSource(); ++s) {
        after.append(dataSource()->tableViewNumberOfRowsInSection(this, s));
    }
    const QString problem = update.problem(before, after);
    if (!problem.isEmpty()) {
        log(QStringLiteral("Error: a table update does not match its data source (%1); "
                           "reloading all rows")
                .arg(problem));
        // A batch that does not match falls back to a full reload, which drops the selection.
        reloadData();
        return;
    }
    QMap<IndexPath, QPointer<TableViewCell>> kept;
    for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
        if (!it.value()) {
            continue;
        }
        // Each surviving visible cell is re-keyed to its row after the batch. Deleted and reloaded
        // rows give their cells back, so layoutContents asks the data source for fresh ones.
        const std::optional<IndexPath> moved = update.map(it.key());
        if (!moved || update.reloads(it.key())) {
            recycle(it.value());
        } else {
            kept.insert(*moved, it.value());
        }
    }
    m_visibleCells = kept;
    if (m_selected) {
        // If the selected row was deleted, nothing stays selected.
        m_selected = update.map(*m_selected);
    }
    rebuildLayout();
    // Cells are reconfigured because group position, editing controls and selection can change
    // with the new row numbers.
    for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
        configureCell(it.value(), it.key());
    }
    layoutContents();
}

// Editing ----------------------------------------------------------------------------------------

bool TableView::canSwipeToDelete(const IndexPath& path) {
    // Swipe-to-delete needs a commit handler, an editable row and the Delete style, which is the
    // default when there is no delegate.
    TableViewDataSource* source = dataSource();
    if (!source || !source->hasCommitEditingStyleForRowAtIndexPath() ||
        !source->tableViewCanEditRowAtIndexPath(this, path)) {
        return false;
    }
    return !delegate() || delegate()->tableViewEditingStyleForRowAtIndexPath(this, path) ==
                              TableViewCellEditingStyle::Delete;
}

void TableView::showDeleteConfirmation(const IndexPath& path) {
    // Only one confirmation shows at a time, so any other row's is hidden first. configureCell
    // then shows the button, because it reads m_confirmationRow.
    hideDeleteConfirmation();
    m_confirmationRow = path;
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) {
        configureCell(cell, path);
        cell->layoutIfNeeded();
    }
}

void TableView::hideDeleteConfirmation() {
    if (!m_confirmationRow) {
        return;
    }
    const IndexPath path = *m_confirmationRow;
    // Cleared before the cell is touched, so that configuring this path no longer shows the
    // button.
    m_confirmationRow.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(path)) {
        cell->setDeleteConfirmation(false, {});
        cell->layoutIfNeeded();
    }
}

void TableView::editingControlTapped(TableViewCell* cell) {
    const std::optional<IndexPath> path = indexPathForCell(cell);
    if (!path) {
        return;
    }
    // An Insert control commits at once; a delete control toggles the confirmation button on its
    // row.
    if (cell->editingStyle() == TableViewCellEditingStyle::Insert) {
        hideDeleteConfirmation();
        if (dataSource() && dataSource()->hasCommitEditingStyleForRowAtIndexPath()) {
            dataSource()->tableViewCommitEditingStyleForRowAtIndexPath(
                this, TableViewCellEditingStyle::Insert, *path);
        }
    } else if (m_confirmationRow == path) {
        hideDeleteConfirmation();
    } else {
        showDeleteConfirmation(*path);
    }
}

void TableView::deleteConfirmationTapped(TableViewCell* cell) {
    // The path is read before hiding. The confirmation then closes before the data source commits
    // the delete, which may in turn update the table.
    const std::optional<IndexPath> path = indexPathForCell(cell);
    hideDeleteConfirmation();
    if (path && dataSource() && dataSource()->hasCommitEditingStyleForRowAtIndexPath()) {
        dataSource()->tableViewCommitEditingStyleForRowAtIndexPath(
            this, TableViewCellEditingStyle::Delete, *path);
    }
}

void TableView::accessoryButtonTapped(TableViewCell* cell) {
    const std::optional<IndexPath> path = indexPathForCell(cell);
    if (path && delegate()) {
        delegate()->tableViewAccessoryButtonTappedForRowWithIndexPath(this, *path);
    }
}

void TableView::commitMove(const IndexPath& from, const IndexPath& to) {
    // A move to the same place, or to or from a path the layout lacks, only relays out, which puts
    // the dragged cell back at its row.
    if (from == to || !m_layout.contains(from) || !m_layout.contains(to)) {
        layoutContents();
        return;
    }
    QMap<IndexPath, QPointer<TableViewCell>> moved;
    for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
        moved.insert(TableRowUpdate::afterMove(it.key(), from, to), it.value());
    }
    m_visibleCells = moved;
    if (m_selected) {
        m_selected = TableRowUpdate::afterMove(*m_selected, from, to);
    }
    // QList::move keeps heights with their rows: heights [a, b, c] moved from 0 to 2 become [b, c,
    // a]. Only from.section is touched.
    m_sections[from.section].rowHeights.move(from.row, to.row);
    // The layout is rebuilt before the data source hears of the move, so any query it makes sees
    // the new order.
    buildLayout();
    QPointer<TableView> self(this);
    if (dataSource() && dataSource()->hasMoveRowAtIndexPathToIndexPath()) {
        dataSource()->tableViewMoveRowAtIndexPathToIndexPath(this, from, to);
        if (!self) {
            return;
        }
    }
    // Only that section's cells are reconfigured, since their Top, Middle or Bottom position may
    // have changed.
    for (auto it = m_visibleCells.cbegin(); it != m_visibleCells.cend(); ++it) {
        if (it.value() && it.key().section == from.section) {
            configureCell(it.value(), it.key());
        }
    }
    layoutContents();
}

// Touches ----------------------------------------------------------------------------------------

void TableView::touchesBegan(const TouchList& touches) {
    // Read before the scroll view handles the touch, which may end the deceleration.
    const bool stoppedScrolling = isDecelerating();
    ScrollView::touchesBegan(touches);
    m_rows->touchesBegan(touches, stoppedScrolling);
}

void TableView::touchesMoved(const TouchList& touches) {
    // The scroll view sees movement only while the row interaction allows it.
    if (m_rows->letsTableScroll()) {
        ScrollView::touchesMoved(touches);
    }
    m_rows->touchesMoved(touches, isDragging());
}

void TableView::touchesEnded(const TouchList& touches) {
    // Captured before the base call ends the drag.
    const bool dragged = isDragging();
    ScrollView::touchesEnded(touches);
    m_rows->touchesEnded(touches, dragged);
}

void TableView::touchesCancelled(const TouchList& touches) {
    // The row interaction is cancelled before the scroll view is.
    m_rows->touchesCancelled();
    ScrollView::touchesCancelled(touches);
}

// Drawing ----------------------------------------------------------------------------------------

void TableView::drawRect(QPainter& painter, const QRectF& rect) {
    if (m_style == TableViewStyle::Grouped) {
        // The phone's grouped background: fine vertical pinstripes of two greys.
        painter.fillRect(rect, QColor(197, 204, 212));
        constexpr qreal kPitch = 7;
        const QColor light(207, 213, 219);
        // Stripes start at a multiple of 7 so that partial repaints line up: a rect from x = 10
        // starts at 7, with a 4-wide light stripe every 7.
        for (qreal x = std::floor(rect.left() / kPitch) * kPitch; x < rect.right(); x += kPitch) {
            painter.fillRect(QRectF(x, rect.top(), 4, rect.height()), light);
        }
        return;
    }
    // A plain table without a footer keeps drawing separators below its last row.
    if (m_separatorStyle == TableViewCellSeparatorStyle::None || m_tableFooterView ||
        m_rowHeight <= 0) {
        return;
    }
    const qreal end = m_layout.contentHeight();
    // Separators continue below the content at a pitch of m_rowHeight, at end + k × pitch − 1.
    // Example: with end 100, pitch 44 and a rect from 300, floor(200 / 44) = 4 gives first = 276,
    // so the first line drawn is at 319. A rect that starts above the end starts from end.
    const qreal first =
        std::max(end, std::floor((rect.top() - end) / m_rowHeight) * m_rowHeight + end);
    for (qreal y = first + m_rowHeight; y - 1 < rect.bottom(); y += m_rowHeight) {
        painter.fillRect(QRectF(rect.left(), y - 1, rect.width(), 1), m_separatorColor);
    }
}

}  // namespace platform
