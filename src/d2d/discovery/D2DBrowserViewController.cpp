/*
 * Extends the service list for the device link. The table shows _displayServices instead of
 * _services. When enabled, every found service is also resolved in parallel, and each resolved
 * service becomes one D2DNetService entry in _userinfos. A tap does not use the base class's
 * resolve; it hands the entry to the device-link delegate. A removal tears down any pending
 * resolve and the matching entry, and tells that delegate.
 */
#include "d2d/discovery/D2DBrowserViewController.h"

#include "platform/ui/Label.h"

using platform::IndexPath;
using platform::NetService;
using platform::TableView;
using platform::TableViewCell;

D2DBrowserViewController::D2DBrowserViewController(const QString& title,
                                                   bool showDisclosureIndicators,
                                                   bool showCancelButton, QObject* parent)
    : BrowserViewController(title, showDisclosureIndicators, showCancelButton, parent) {}

int D2DBrowserViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    const int count = int(_displayServices.size());
    // Rows come from the displayed entries; with none, the base class's searching-row rule
    // applies.
    return count > 0 ? count : searchingRowCount();
}

TableViewCell* D2DBrowserViewController::tableViewCellForRowAtIndexPath(
    TableView* tableView, const IndexPath& indexPath) {
    if (_displayServices.isEmpty()) {
        return searchingCell(tableView);
    }
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Peer"));
    if (!cell) {
        // The Subtitle style provides the detail label, and its own identifier keeps these cells
        // apart from the other cell styles.
        cell = new TableViewCell(platform::TableViewCellStyle::Subtitle, QStringLiteral("Peer"));
    }
    const auto& entry = _displayServices.at(indexPath.row);
    // With a profile, the row shows the user name over the device type; without one, the service
    // name and an empty detail, which is cleared because cells are reused.
    if (const auto& user = entry->userInfo()) {
        cell->textLabel()->setText(user->UserName());
        cell->detailTextLabel()->setText(user->DeviceType());
    } else {
        cell->textLabel()->setText(entry->netService() ? entry->netService()->name() : QString());
        cell->detailTextLabel()->setText(QString());
    }
    cell->textLabel()->setTextColor(Qt::black);
    cell->setAccessoryType(platform::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setAccessoryView(nullptr);
    return cell;
}

void D2DBrowserViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                                const IndexPath& indexPath) {
    // Rows past the end, such as the searching row, are only deselected. currentSendService_ is
    // set before the delegate is called, so the delegate can read it.
    if (indexPath.row < _displayServices.size()) {
        currentSendService_ = _displayServices.at(indexPath.row);
        if (auto* delegate = _d2dDelegate.get()) {
            delegate->bonjourBrowserDidSelectedInstance(this, currentSendService_);
        }
    }
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}

void D2DBrowserViewController::netServiceBrowserDidFindServiceMoreComing(
    platform::NetServiceBrowser* browser, const std::shared_ptr<NetService>& service,
    bool moreComing) {
    // The base class runs first, so _services and its sorting stay up to date as well.
    BrowserViewController::netServiceBrowserDidFindServiceMoreComing(browser, service, moreComing);
    if (!m_resolvesFound) {
        return;
    }
    // Several resolves may run together: each found service is resolved at once.
    m_resolving.append(service);
    service->setDelegate(this);
    service->resolveWithTimeout(0);
}

void D2DBrowserViewController::netServiceDidResolveAddress(NetService* resolved) {
    std::shared_ptr<NetService> service;
    // The callback gives a raw pointer, so the matching is done by pointer identity.
    for (const auto& candidate : std::as_const(m_resolving)) {
        if (candidate.get() == resolved) {
            service = candidate;
        }
    }
    if (!service) {
        return;
    }
    // The service leaves the running resolves and is stopped with its delegate cleared, so no
    // later callback reaches this list.
    m_resolving.removeOne(service);
    service->setDelegate(nullptr);
    service->stop();  // host, port and address stay known
    // If an entry already holds an equal service, nothing is added, the delegate is not told and
    // the table is not reloaded.
    for (const auto& entry : std::as_const(_userinfos)) {
        if (entry->netService() && entry->netService()->isEqual(*service)) {
            return;
        }
    }
    // The new entry holds only the net service; it is not added to _displayServices here, so it is
    // not listed yet.
    auto entry = std::make_shared<D2DNetService>();
    entry->setNetService(service);
    _userinfos.append(entry);
    if (auto* delegate = _d2dDelegate.get()) {
        delegate->bonjourBrowserDidResolveInstance(this, service);
    }
    reloadData();
}

void D2DBrowserViewController::netServiceDidNotResolve(NetService* failed, int errorCode) {
    for (const auto& candidate : std::as_const(m_resolving)) {
        if (candidate.get() == failed) {
            // The failed service leaves the running resolves; the base class then stops any
            // resolve started by a tap and reloads.
            m_resolving.removeOne(candidate);
            break;
        }
    }
    BrowserViewController::netServiceDidNotResolve(failed, errorCode);
}

void D2DBrowserViewController::netServiceBrowserDidRemoveServiceMoreComing(
    platform::NetServiceBrowser* browser, const std::shared_ptr<NetService>& service,
    bool moreComing) {
    // The base class runs first: it stops a matching resolve started by a tap and removes the
    // service from _services.
    BrowserViewController::netServiceBrowserDidRemoveServiceMoreComing(browser, service,
                                                                       moreComing);
    for (const auto& candidate : std::as_const(m_resolving)) {
        if (candidate->isEqual(*service)) {
            candidate->setDelegate(nullptr);
            candidate->stop();
            m_resolving.removeOne(candidate);
            break;
        }
    }
    // Only the first entry with an equal service is removed, from both lists; the delegate gets
    // the removed entry before the reload.
    for (const auto& entry : std::as_const(_userinfos)) {
        if (entry->netService() && entry->netService()->isEqual(*service)) {
            const auto removed = entry;
            _userinfos.removeOne(removed);
            _displayServices.removeOne(removed);
            if (auto* delegate = _d2dDelegate.get()) {
                delegate->bonjourBrowserDidRemovedService(this, removed);
            }
            reloadData();
            return;
        }
    }
}
