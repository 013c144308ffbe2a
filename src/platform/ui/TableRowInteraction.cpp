/*
 * Follows one finger over a table's rows: m_touch holds the tracked touch and is matched to later
 * events by id, and m_reorder holds a row move in progress. Each touch begins in touchesBegan, is
 * filtered to the tracked id in touchesMoved and touchesEnded, and its state is cleared on end or
 * cancel. The code reads the table's m_layout and m_confirmationRow directly and calls back into
 * the table to highlight cells, select rows, show or hide the Delete button and lay cells out
 * again; the table asks displacement for each row while a move is in progress.
 */
#include "platform/ui/TableRowInteraction.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableCellControl.h"
#include "platform/ui/TableView.h"

namespace platform {

const Touch* TableRowInteraction::ours(const TouchList& touches) const {
    for (const Touch& touch : touches) {
        // With no touch tracked the id is empty and matches no touch, so every event is ignored.
        if (m_touch.id == touch.id) {
            return &touch;
        }
    }
    return nullptr;
}

void TableRowInteraction::unhighlight() {
    if (m_touch.row) {
        if (TableViewCell* cell = m_table->cellForRowAtIndexPath(*m_touch.row)) {
            cell->setHighlighted(false);
        }
        // Clearing the row also means touchesEnded will not select it.
        m_touch.row.reset();
    }
}

TableViewCell* TableRowInteraction::reorderingCell() const {
    return m_reorder ? m_reorder->cell.data() : nullptr;
}

void TableRowInteraction::touchesBegan(const TouchList& touches, bool stoppedScrolling) {
    if (touches.isEmpty()) {
        return;
    }
    const Touch& touch = touches.first();
    // More than one touch, or a new finger while another is tracked, keeps the old id, so the
    // release of the first finger ends its touch without selecting anything.
    if (touches.size() != 1 || (m_touch.id && *m_touch.id != touch.id)) {
        // A second finger selects nothing.
        unhighlight();
        m_touch.consumed = true;
        return;
    }
    // A fresh state for the new touch replaces anything left from the last one.
    m_touch = RowTouch{};
    m_touch.id = touch.id;
    m_touch.startWindowPoint = touch.windowPoint;
    if (m_table->m_confirmationRow) {
        m_table->hideDeleteConfirmation();  // this touch only withdraws the Delete button
        m_touch.consumed = true;
        return;
    }
    if (stoppedScrolling) {
        m_touch.consumed = true;
        return;
    }
    if (m_table->isEditing()) {
        // Walks up from the touched view to the table looking for a reorder handle; a touch
        // anywhere else on a row while editing does nothing.
        for (View* view = touch.view; view && view != m_table; view = view->superview()) {
            auto* part = qobject_cast<TableCellControl*>(view);
            if (part && part->kind() == TableCellControl::Kind::ReorderHandle) {
                if (auto* cell = qobject_cast<TableViewCell*>(part->superview())) {
                    beginReorder(cell, touch);
                }
                break;
            }
        }
        return;  // no selection while editing
    }
    if (!m_table->allowsSelection()) {
        return;
    }
    // No row is found when the touch lies on a header, a footer or a gap, and then nothing is
    // highlighted.
    m_touch.row = m_table->indexPathForRowAtPoint(touch.locationInView(m_table));
    if (m_touch.row) {
        if (TableViewCell* cell = m_table->cellForRowAtIndexPath(*m_touch.row)) {
            cell->setHighlighted(true);
        }
    }
}

void TableRowInteraction::touchesMoved(const TouchList& touches, bool tableDragging) {
    const Touch* touch = ours(touches);
    if (!touch) {
        return;
    }
    if (m_reorder) {
        moveReorder(*touch);
        return;
    }
    if (tableDragging) {
        unhighlight();
        return;
    }
    // The offset is measured in window coordinates, so table scrolling under the finger does not
    // change it. The direction test needs the horizontal offset to be more than twice the
    // vertical: (20, 9) passes it, (20, 11) does not.
    const QPointF delta = touch->windowPoint - m_touch.startWindowPoint;
    if (!m_touch.consumed && !m_table->isEditing() &&
        std::abs(delta.x()) > ScrollView::kDragThreshold &&
        std::abs(delta.x()) > 2 * std::abs(delta.y())) {
        // A sideways swipe offers to delete the row it began on.
        unhighlight();
        m_touch.consumed = true;
        m_touch.swiped = true;
        // The row is taken where the touch began, converting the start point from window
        // coordinates into the table's.
        const auto row = m_table->indexPathForRowAtPoint(
            m_table->convertPointFromView(m_touch.startWindowPoint, nullptr));
        if (row && m_table->canSwipeToDelete(*row)) {
            m_table->showDeleteConfirmation(*row);
        }
        return;
    }
    // Leaving the row, whether for another row or for a header or gap, removes the highlight and
    // so the selection on release.
    if (m_touch.row &&
        m_table->indexPathForRowAtPoint(touch->locationInView(m_table)) != m_touch.row) {
        unhighlight();  // the finger left the row
    }
}

void TableRowInteraction::touchesEnded(const TouchList& touches, bool tableDragged) {
    if (!ours(touches)) {
        return;
    }
    if (m_reorder) {
        // The move is copied and cleared before commitMove, so while the table commits it sees no
        // move in progress and displacement returns 0 for every row.
        const Reorder reorder = *m_reorder;
        m_reorder.reset();
        m_touch = RowTouch{};
        m_table->commitMove(reorder.from, reorder.to);
        return;
    }
    // Copied before the reset because the state is needed after the tracked touch is forgotten.
    const RowTouch ended = m_touch;
    m_touch = RowTouch{};
    if (!ended.row) {
        return;
    }
    if (TableViewCell* cell = m_table->cellForRowAtIndexPath(*ended.row)) {
        cell->setHighlighted(false);
    }
    // A touch that dragged the table or did something else only removes the highlight.
    if (!tableDragged && !ended.consumed) {
        m_table->userSelectRow(*ended.row);
    }
}

void TableRowInteraction::touchesCancelled() {
    cancelReorder();
    unhighlight();
    m_touch = RowTouch{};
}

void TableRowInteraction::beginReorder(TableViewCell* cell, const Touch& touch) {
    const std::optional<IndexPath> path = m_table->indexPathForCell(cell);
    // A cell the table cannot place in a row starts no move.
    if (!path) {
        return;
    }
    m_table->hideDeleteConfirmation();
    // The grab offset keeps the same point of the cell under the finger as it moves; the cell is
    // brought to the front so it draws over the rows it passes.
    m_reorder =
        Reorder{cell, *path, *path, touch.locationInView(m_table).y() - cell->frame().top()};
    m_table->bringSubviewToFront(cell);
}

void TableRowInteraction::moveReorder(const Touch& touch) {
    Reorder& reorder = *m_reorder;
    if (!reorder.cell) {
        return;
    }
    const TableLayout& layout = m_table->m_layout;
    const int section = reorder.from.section;
    const int rows = layout.rowCount(section);
    const qreal height = layout.rowHeight(reorder.from);
    const qreal first = layout.rowTop({section, 0});
    const qreal last = layout.rowTop({section, rows - 1}) + layout.rowHeight({section, rows - 1});
    // The row's top is kept within its section's rows: with three 44-high rows starting at 0, top
    // stays within 0 to 88.
    const qreal top = std::clamp(touch.locationInView(m_table).y() - reorder.grab, first,
                                 std::max(first, last - height));
    reorder.cell->setFrame(QRectF(0, top, m_table->bounds().width(), height));
    // The moving row goes below every other row whose middle it passed; reaching the middle of a
    // row below takes its place (else the last place could never be reached: the drag stops
    // there).
    const qreal middle = top + height / 2;
    // The new place counts the other rows passed. For three 44-high rows at 0, 44 and 88, moving
    // row 0 to top 66 puts its middle at 88; row 1's middle at 66 counts, row 2's middle at 110
    // does not, so it goes to row 1.
    int to = 0;
    for (int r = 0; r < rows; ++r) {
        const IndexPath other{section, r};
        const qreal otherMiddle = layout.rowTop(other) + layout.rowHeight(other) / 2;
        to += r != reorder.from.row &&
              (r > reorder.from.row ? otherMiddle <= middle : otherMiddle < middle);
    }
    if (to != reorder.to.row) {
        reorder.to = IndexPath{section, to};
        // The table is laid out again only when the place changes, so the other rows take their
        // new displacement.
        m_table->layoutCells();
    }
}

qreal TableRowInteraction::displacement(const IndexPath& path) const {
    if (!m_reorder || path.section != m_reorder->from.section || path == m_reorder->from) {
        return 0;
    }
    const int from = m_reorder->from.row;
    const int to = m_reorder->to.row;
    const qreal height = m_table->m_layout.rowHeight(m_reorder->from);
    // Rows between the two places shift by the moving row's height: moving row 0 to 2 lifts rows 1
    // and 2, moving row 2 to 0 lowers rows 0 and 1.
    if (from < to && path.row > from && path.row <= to) {
        return -height;
    }
    if (to < from && path.row >= to && path.row < from) {
        return height;
    }
    return 0;
}

void TableRowInteraction::cancelReorder() {
    if (m_reorder) {
        m_reorder.reset();
        // Laying out again puts every row, the moving one included, back at its place from the
        // layout.
        m_table->layoutContents();
    }
}

}  // namespace platform
