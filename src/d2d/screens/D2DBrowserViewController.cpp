/*
 * Fills the peer list's table from the model's displayServices: one row per listed peer, or the
 * base class's searching rows while no peer is listed. A tapped peer row becomes the current send
 * service and is passed to the device-link delegate.
 */
#include "d2d/screens/D2DBrowserViewController.h"

#include "platform/ui/Label.h"

using platform::IndexPath;
using platform::TableView;
using platform::TableViewCell;

D2DBrowserViewController::D2DBrowserViewController(const QString& title,
                                                   bool showDisclosureIndicators,
                                                   bool showCancelButton, QObject* parent)
    : BrowserViewController(title, showDisclosureIndicators, showCancelButton, parent) {}

int D2DBrowserViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    // With no listed peer the count falls back to searchingRowCount, so the table shows the
    // searching rows instead of peer rows. For example, 3 listed peers give 3 rows.
    const int count = int(displayServices().size());
    return count > 0 ? count : searchingRowCount();
}

TableViewCell* D2DBrowserViewController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    // This must agree with the row count: while the list is empty every row is a searching cell,
    // so indexPath.row is never used on the empty list.
    if (displayServices().isEmpty()) {
        return searchingCell(tableView);
    }
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Peer"));
    if (!cell) {
        cell = new TableViewCell(platform::TableViewCellStyle::Subtitle, QStringLiteral("Peer"));
    }
    const auto& entry = displayServices().at(indexPath.row);
    // Without a profile the name falls back to the net service's name, or to empty text when that
    // is absent too. The detail line is cleared so that a reused cell keeps no old device type.
    if (const auto& user = entry->userInfo()) {
        cell->textLabel()->setText(user->UserName());
        cell->detailTextLabel()->setText(user->DeviceType());
    } else {
        cell->textLabel()->setText(entry->netService() ? entry->netService()->name() : QString());
        cell->detailTextLabel()->setText(QString());
    }
    // These are set on each pass because a dequeued cell keeps whatever an earlier row gave it.
    cell->textLabel()->setTextColor(Qt::black);
    cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setAccessoryView(nullptr);
    return cell;
}

void D2DBrowserViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                                const IndexPath& indexPath) {
    // The bound check covers a tap on a searching row while nothing is listed. The row is
    // deselected either way.
    if (indexPath.row < displayServices().size()) {
        currentSendService_ = displayServices().at(indexPath.row);
        if (auto* delegate = _d2dDelegate.get()) {
            delegate->bonjourBrowserDidSelectedInstance(this, currentSendService_);
        }
    }
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}
