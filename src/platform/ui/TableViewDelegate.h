// TableViewDelegate: what a table tells and asks its owner, standing in for the phone
// framework's table delegate protocol (it is also the table's scroll-view delegate). Every
// operation is optional: a height left unanswered (std::nullopt) takes the table's default,
// rows are selectable as they are, editable rows get the Delete style and its button says
// "Delete".
#pragma once

#include <QString>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollViewDelegate.h"
#include "platform/ui/TableViewCell.h"

namespace platform {

class TableView;
class View;

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<qreal> tableViewHeightForRowAtIndexPath(TableView* tableView,
                                                                  const IndexPath& indexPath) {
        return std::nullopt;
    }
    virtual std::optional<qreal> tableViewHeightForHeaderInSection(TableView* tableView,
                                                                   int section) {
        return std::nullopt;
    }
    virtual std::optional<qreal> tableViewHeightForFooterInSection(TableView* tableView,
                                                                   int section) {
        return std::nullopt;
    }
    // A view to use instead of the title; nullptr for none. The table shows it and takes it into
    // its QObject tree when it has no parent.
    virtual View* tableViewViewForHeaderInSection(TableView* tableView, int section) {
        return nullptr;
    }
    virtual View* tableViewViewForFooterInSection(TableView* tableView, int section) {
        return nullptr;
    }

    // The row to select instead, or std::nullopt to select none.
    virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(TableView* tableView,
                                                                       const IndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                  const IndexPath& indexPath) {}
    virtual void tableViewDidDeselectRowAtIndexPath(TableView* tableView,
                                                    const IndexPath& indexPath) {}

    virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
        TableView* tableView, const IndexPath& indexPath) {
        return TableViewCellEditingStyle::Delete;
    }
    virtual QString tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
        TableView* tableView, const IndexPath& indexPath) {
        return QStringLiteral("Delete");
    }

    virtual void tableViewWillDisplayCellForRowAtIndexPath(TableView* tableView,
                                                           TableViewCell* cell,
                                                           const IndexPath& indexPath) {}
    virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(TableView* tableView,
                                                                   const IndexPath& indexPath) {}
};

}  // namespace platform
