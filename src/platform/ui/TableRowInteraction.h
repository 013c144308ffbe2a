// TableRowInteraction: what a finger does to a table's rows. A tap highlights its row and
// selects it on release (a drag or a second finger cancels that); a sideways swipe offers to
// delete the row; the next touch only withdraws that offer; while editing, a drag on a row's
// reorder handle moves the row within its section, the other rows making room. The table hands
// its touches here around its own scrolling.
#pragma once

#include <QPointF>
#include <QPointer>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/Touch.h"

namespace platform {

class TableView;
class TableViewCell;

class TableRowInteraction {
public:
    explicit TableRowInteraction(TableView* table) : m_table(table) {}

    // `stoppedScrolling`: the touch stopped a fling, so it selects nothing.
    void touchesBegan(const TouchList& touches, bool stoppedScrolling);
    // Whether the table scrolls with the touch now (not while swiping or moving a row).
    bool letsTableScroll() const { return !m_touch.swiped && !m_reorder; }
    void touchesMoved(const TouchList& touches, bool tableDragging);
    void touchesEnded(const TouchList& touches, bool tableDragged);
    void touchesCancelled();

    bool isReordering() const { return m_reorder.has_value(); }
    TableViewCell* reorderingCell() const;
    // How far a row is pushed to open the gap for the row being moved.
    qreal displacement(const IndexPath& path) const;
    // Puts the moving row back (reloads, updates and leaving editing end a move).
    void cancelReorder();

private:
    struct RowTouch {
        std::optional<int> id;
        QPointF startWindowPoint;
        std::optional<IndexPath> row;  // highlighted, selected on release
        bool consumed = false;         // it did something else: dismissed, swiped
        bool swiped = false;
    };
    struct Reorder {
        QPointer<TableViewCell> cell;
        IndexPath from;
        IndexPath to;
        qreal grab = 0;  // the finger's distance below the row's top
    };

    const Touch* ours(const TouchList& touches) const;
    void unhighlight();
    void beginReorder(TableViewCell* cell, const Touch& touch);
    void moveReorder(const Touch& touch);

    TableView* m_table;
    RowTouch m_touch;
    std::optional<Reorder> m_reorder;
};

}  // namespace platform
