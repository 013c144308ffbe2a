/*
 * Turns the tapped photo's index into a photo row and column (the grid packs kColumns photos per
 * row; the list puts one photo per row) and compares them with the layout's menu state. Within one
 * batch of table updates it then deletes the old menu row, inserts a new one, or both.
 * selectedRow, selectedCow and selectedImageIndex are updated along the way. Afterwards the row
 * above the open menu is highlighted again and the grid's menu arrow moves to the tapped column.
 */
#include "album/browser/AlbumMenuRow.h"

#include "album/browser/AlbumButtonCell.h"
#include "album/browser/AlbumGridStyleView.h"
#include "album/browser/AlbumView.h"
#include "platform/ui/TableView.h"

using namespace platform;

namespace {

// A menu opened under a row whose top lies closer than this to the top of the visible area
// scrolls that photo row into view rather than the menu row.
constexpr qreal kMenuScrollMargin = 100;

}  // namespace

void AlbumMenuRow::toggle(AlbumView* layout, int index) {
    const bool grid = qobject_cast<AlbumGridStyleView*>(layout) != nullptr;
    const int row = grid ? index / AlbumGridStyleView::kColumns : index;
    const int column = grid ? index % AlbumGridStyleView::kColumns : 0;
    const int menuRow = layout->selectedRow();
    const int menuColumn = layout->selectedCow();
    // Insert when the menu is not already directly under the tapped row; remove when a menu is
    // open elsewhere or the tap hits the open menu's column. List example: menu at table row 3
    // (under photo 2); tapping photo 2 gives remove only and closes it, while tapping photo 5
    // gives both and moves it to row 6.
    const bool insert = menuRow != row + 1;
    const bool remove =
        (menuRow >= 0 && menuRow != row + 1) || (menuColumn >= 0 && menuColumn == column);

    // The column is stored first, even on a close; the close branch then resets it to -1.
    layout->setSelectedCow(column);
    TableView* table = layout->tableView();
    table->beginUpdates();
    if (remove) {
        // Restores the plain background of the photo row that sat above the old menu row.
        layout->unselectRow(menuRow - 1);
        table->deleteRowsAtIndexPathsWithRowAnimation({IndexPath{0, menuRow}},
                                                      TableViewRowAnimation::Fade);
        if (!insert) {
            layout->setSelectedRow(-1);
            layout->setSelectedCow(-1);
        }
        // Cleared on removal; the insert branch below sets it again when the menu reopens
        // elsewhere.
        layout->setSelectedImageIndex(-1);
    } else {
        layout->setSelectedImageIndex(index);
    }
    if (insert) {
        layout->setSelectedRow(row + 1);
        table->insertRowsAtIndexPathsWithRowAnimation({IndexPath{0, row + 1}},
                                                      TableViewRowAnimation::Fade);
        layout->setSelectedImageIndex(index);
        // The batch ends before scrolling, so the row rectangle and content offset read next
        // already include the new menu row.
        table->endUpdates();
        const qreal top = table->rectForRowAtIndexPath(IndexPath{0, row}).top();
        const qreal offset = table->contentOffset().y();
        // Example: a photo row whose top is at 400 with a content offset of 350 lies 50 points
        // below the visible top, under kMenuScrollMargin, so the photo row is the scroll target. A
        // first row (top 0) or a row farther down targets the menu row.
        const int target = top > 0 && top - offset < kMenuScrollMargin ? row : row + 1;
        table->scrollToRowAtIndexPathAtScrollPositionAnimated(IndexPath{0, target},
                                                              TableViewScrollPosition::None, true);
    } else {
        table->endUpdates();
    }
    // The photo row above whichever menu is now open is highlighted; after a close selectedRow is
    // -1 and this is skipped.
    if (layout->selectedRow() >= 0) {
        layout->selectRow(layout->selectedRow() - 1);
    }
    // Only the grid has an arrow; the step is skipped when buttonCell gives none.
    if (auto* gridLayout = qobject_cast<AlbumGridStyleView*>(layout)) {
        if (AlbumButtonCell* menu = gridLayout->buttonCell()) {
            menu->setArrowPos(column);
        }
    }
}
