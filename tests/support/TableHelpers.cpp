/*
 * Drives a table as a user does: it finds a row's shown control of one kind, then drags or taps
 * it, recording a test failure and returning false when a control is missing.
 */
#include "support/TableHelpers.h"

#include <gtest/gtest.h>

#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "support/UiHelpers.h"

namespace testsupport {

using platform::TableCellControl;

TableCellControl* cellControl(platform::TableViewCell* cell, TableCellControl::Kind kind) {
    if (!cell) {
        return nullptr;
    }
    // Controls of the kind that isShown rejects are passed over, and the first shown one is
    // returned.
    for (TableCellControl* control : findViewsOfType<TableCellControl>(cell)) {
        if (control->kind() == kind && isShown(control)) {
            return control;
        }
    }
    return nullptr;
}

bool dragRow(platform::TableView* table, int from, int to) {
    platform::TableViewCell* cell = table->cellForRowAtIndexPath({0, from});
    TableCellControl* handle = cellControl(cell, TableCellControl::Kind::ReorderHandle);
    EXPECT_NE(handle, nullptr) << "row " << from << " shows no reorder handle";
    if (!handle) {
        return false;
    }
    // Exactly over the target row: the row takes its place.
    const qreal distance = (to - from) * cell->frame().height();
    // The distance uses this cell's height for every row. From 1 to 3 with 44-point rows the drag
    // goes 88 points down; a smaller `to` gives an upward drag.
    platform::View* screen = table->window()->windowView();
    const QPointF start = handle->convertPointToView(handle->bounds().center(), nullptr);
    press(screen, start);
    // The drag makes four moves of a quarter each (22, 44, 66 and 88 in that example), then
    // releases at the full distance.
    for (int step = 1; step <= 4; ++step) {
        moveTo(screen, start + QPointF(0, distance * step / 4));
    }
    release(screen, start + QPointF(0, distance));
    return true;
}

bool tapDelete(platform::TableView* table, int row) {
    platform::TableViewCell* cell = table->cellForRowAtIndexPath({0, row});
    TableCellControl* circle = cellControl(cell, TableCellControl::Kind::DeleteCircle);
    EXPECT_NE(circle, nullptr) << "row " << row << " shows no delete circle";
    if (!circle) {
        return false;
    }
    tap(circle);
    // The confirmation is looked for in the same cell, and only after the circle has been tapped.
    TableCellControl* confirm = cellControl(cell, TableCellControl::Kind::DeleteConfirmation);
    EXPECT_NE(confirm, nullptr) << "row " << row << " shows no Delete button";
    if (!confirm) {
        return false;
    }
    tap(confirm);
    return true;
}

}  // namespace testsupport
