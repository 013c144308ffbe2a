// TableViewDataSource: what a table asks its owner about its rows, standing in for the phone
// framework's table data-source protocol. The row count and the cells are required; the rest
// is optional. Editing operations are offered only where the data source says it implements
// them: `hasCommitEditingStyleForRowAtIndexPath` (swipe-to-delete, Delete buttons) and
// `hasMoveRowAtIndexPathToIndexPath` (reorder handles).
#pragma once

#include <QString>

#include "platform/ui/IndexPath.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class TableView;

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView* tableView) { return 1; }
    virtual int tableViewNumberOfRowsInSection(TableView* tableView, int section) = 0;
    // A cell from dequeueReusableCellWithIdentifier when the pool has one, else a new one.
    virtual TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView,
                                                          const IndexPath& indexPath) = 0;

    // A null or empty title means none.
    virtual QString tableViewTitleForHeaderInSection(TableView* tableView, int section) {
        return {};
    }
    virtual QString tableViewTitleForFooterInSection(TableView* tableView, int section) {
        return {};
    }

    virtual bool tableViewCanEditRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) {
        return true;
    }
    virtual bool tableViewCanMoveRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) {
        return true;
    }

    virtual bool hasCommitEditingStyleForRowAtIndexPath() const { return false; }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(TableView* tableView,
                                                              TableViewCellEditingStyle style,
                                                              const IndexPath& indexPath) {}
    virtual bool hasMoveRowAtIndexPathToIndexPath() const { return false; }
    // The row was dragged from `from` to `to` (same section); the table already shows it there.
    virtual void tableViewMoveRowAtIndexPathToIndexPath(TableView* tableView, const IndexPath& from,
                                                        const IndexPath& to) {}
};

}  // namespace platform
