/*
 * Implements the generic service list: a NetServiceBrowser fills _services, and reloadData pushes
 * it to a table that this object both feeds and handles. A one-second wait after construction
 * holds back the grey searching row, and each finished batch of browse events is sorted once.
 * Tapping a row starts one resolve at a time, plus a single-shot timer whose firing turns on the
 * spinner for that row. stopCurrentResolve tears down both the timer and the resolve. The
 * destructor, a new search, a new tap, a removal, a success and a failure all go through it.
 */
#include "d2d/discovery/BrowserViewController.h"

#include <QTimer>

#include <algorithm>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

using platform::IndexPath;
using platform::NetService;
using platform::TableView;
using platform::TableViewCell;

BrowserViewController::BrowserViewController(const QString& title, bool showDisclosureIndicators,
                                             bool showCancelButton, QObject* parent)
    : ViewController(parent), _showDisclosureIndicators(showDisclosureIndicators) {
    setTitle(title);
    if (showCancelButton) {
        auto* cancel = new platform::BarButtonItem(platform::BarButtonItem::SystemItem::Cancel);
        cancel->setTargetAction(this, [this] { cancelAction(); });
        navigationItem()->setRightBarButtonItem(cancel);
    }
    // The timer has this as its context, so it cannot fire after the list is gone; until it fires,
    // searchingRowCount stays 0 and an empty list shows no row at all.
    QTimer::singleShot(kWaitMs, this, &BrowserViewController::initialWaitOver);
}

BrowserViewController::~BrowserViewController() {
    // The resolve is stopped and its delegate cleared before the browser, so no resolve still
    // points at this object.
    stopCurrentResolve();
    _services.clear();
    if (_netServiceBrowser) {
        _netServiceBrowser->stop();
    }
}

void BrowserViewController::loadView() {
    ViewController::loadView();
    // The table fills the view and resizes with it; this object is both its data source and its
    // delegate.
    m_table = new TableView(view()->bounds(), platform::TableViewStyle::Plain);
    m_table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    view()->addSubview(m_table);
}

TableView* BrowserViewController::tableView() {
    // Calling view() first lets loadView create m_table, so callers can get the table before the
    // view has been shown.
    view();
    return m_table;
}

void BrowserViewController::reloadData() {
    if (isViewLoaded() && m_table) {
        m_table->reloadData();
    }
    // The tableViewDidReloadData hook runs even when there is no table to reload.
    tableViewDidReloadData();
}

void BrowserViewController::setSearchingForServicesString(const QString& text) {
    _searchingForServicesString = text;
    // The text appears only in the searching row, so a non-empty list needs no reload.
    if (_services.isEmpty()) {
        reloadData();
    }
}

bool BrowserViewController::searchForServicesOfTypeInDomain(const QString& type,
                                                            const QString& domain) {
    // The old resolve and browse are stopped before the list is emptied; the browser object is
    // made once, as a child, and reused for later searches.
    stopCurrentResolve();
    if (_netServiceBrowser) {
        _netServiceBrowser->stop();
    }
    _services.clear();
    if (!_netServiceBrowser) {
        _netServiceBrowser = new platform::NetServiceBrowser(this);
        _netServiceBrowser->setDelegate(this);
    }
    const bool started = _netServiceBrowser->searchForServicesOfTypeInDomain(type, domain);
    // Shows the emptied list, or the searching row if the first second has already passed.
    reloadData();
    return started;
}

void BrowserViewController::cancelAction() {
    // Cancel reports a null service to the delegate and leaves any running resolve as it is.
    if (auto* delegate = _delegate.get()) {
        delegate->browserViewControllerDidResolveInstance(this, nullptr);
    }
}

void BrowserViewController::stopCurrentResolve() {
    // Clearing the flag makes the next reload drop the spinner. showWaiting also compares its
    // timer with _timer, so a timeout that was already queued does nothing.
    _needsActivityIndicator = false;
    if (_timer) {
        _timer->stop();
        _timer->deleteLater();
    }
    _timer = nullptr;
    if (_currentResolve) {
        // The resolve is moved out first, so _currentResolve is already null if a callback arrives
        // during stop, and netServiceDidResolveAddress then ignores it.
        const auto resolve = std::move(_currentResolve);
        resolve->setDelegate(nullptr);
        resolve->stop();
    }
}

void BrowserViewController::sortAndUpdateUI() {
    // A stable sort keeps services with equal names in the order they arrived; a negative compare
    // result puts a first.
    std::stable_sort(_services.begin(), _services.end(), [](const auto& a, const auto& b) {
        return a->localizedCaseInsensitiveCompareByName(*b) < 0;
    });
    reloadData();
}

void BrowserViewController::initialWaitOver() {
    _initialWaitOver = true;
    if (_services.isEmpty()) {
        reloadData();
    }
}

void BrowserViewController::showWaiting(QTimer* timer, const std::shared_ptr<NetService>& service) {
    // A timeout from a replaced timer, or one meant for another service, is ignored.
    if (timer != _timer || service != _currentResolve) {
        return;
    }
    _needsActivityIndicator = true;
    // The row is looked up again because the list may have been re-sorted or shortened since the
    // tap.
    const qsizetype row = _services.indexOf(service);
    if (row >= 0 && isViewLoaded()) {
        const IndexPath path{0, int(row)};
        m_table->reloadRowsAtIndexPathsWithRowAnimation({path},
                                                        platform::TableViewRowAnimation::None);
        m_table->deselectRowAtIndexPathAnimated(path, false);
    }
}

std::shared_ptr<NetService> BrowserViewController::findService(const NetService& service) const {
    for (const auto& known : _services) {
        if (known->isEqual(service)) {
            return known;
        }
    }
    return nullptr;
}

int BrowserViewController::searchingRowCount() const {
    // Example: text set and one second passed gives 1; empty text, or under one second, gives 0.
    return !_searchingForServicesString.isEmpty() && _initialWaitOver ? 1 : 0;
}

int BrowserViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    const int count = int(_services.size());
    // Example: 3 services give 3 rows; none gives the single searching row, or no row at all.
    return count > 0 ? count : searchingRowCount();
}

TableViewCell* BrowserViewController::searchingCell(TableView* tableView) {
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Searching"));
    if (!cell) {
        cell =
            new TableViewCell(platform::TableViewCellStyle::Default, QStringLiteral("Searching"));
    }
    cell->textLabel()->setText(_searchingForServicesString);
    cell->textLabel()->setTextColor(QColor::fromRgbF(0.5, 0.5, 0.5, 0.5));
    cell->setAccessoryType(platform::TableViewCellAccessoryType::None);
    cell->setAccessoryView(nullptr);
    return cell;
}

TableViewCell* BrowserViewController::tableViewCellForRowAtIndexPath(TableView* tableView,
                                                                     const IndexPath& indexPath) {
    // With no services, the only row that can be asked for is the searching row.
    if (_services.isEmpty()) {
        return searchingCell(tableView);
    }
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Service"));
    if (!cell) {
        cell = new TableViewCell(platform::TableViewCellStyle::Default, QStringLiteral("Service"));
    }
    const auto& service = _services.at(indexPath.row);
    cell->textLabel()->setText(service->name());
    cell->textLabel()->setTextColor(Qt::black);
    cell->setAccessoryType(_showDisclosureIndicators
                               ? platform::TableViewCellAccessoryType::DisclosureIndicator
                               : platform::TableViewCellAccessoryType::None);
    // Cells are reused, so every other row explicitly clears its accessory view; only the row
    // being resolved, once the wait has passed, gets the spinner.
    if (_needsActivityIndicator && service == _currentResolve) {
        auto* spinner =
            new platform::ActivityIndicatorView(platform::ActivityIndicatorViewStyle::Gray);
        spinner->setFrame(QRectF(0, 0, 20, 20));
        spinner->startAnimating();
        cell->setAccessoryView(spinner);
    } else {
        cell->setAccessoryView(nullptr);
    }
    return cell;
}

std::optional<IndexPath> BrowserViewController::tableViewWillSelectRowAtIndexPath(
    TableView*, const IndexPath& indexPath) {
    // The searching row cannot be selected.
    if (_services.isEmpty()) {
        return std::nullopt;
    }
    return indexPath;
}

void BrowserViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                             const IndexPath& indexPath) {
    // An index past the end is ignored, for example a row that was removed since the table last
    // reloaded.
    if (indexPath.row >= _services.size()) {
        return;
    }
    if (_currentResolve) {
        // The previous row is found before stopping the resolve, so it can be reloaded without its
        // spinner.
        const qsizetype old = _services.indexOf(_currentResolve);
        stopCurrentResolve();
        if (old >= 0) {
            tableView->reloadRowsAtIndexPathsWithRowAnimation(
                {IndexPath{0, int(old)}}, platform::TableViewRowAnimation::None);
        }
    }
    _currentResolve = _services.at(indexPath.row);
    _currentResolve->setDelegate(this);
    _currentResolve->resolveWithTimeout(0);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    _timer = timer;
    const auto service = _currentResolve;
    // The lambda keeps this timer and this service, so showWaiting can tell whether they are still
    // current. Example: tap A, then B within a second; A's timer no longer equals _timer, so A's
    // row never spins.
    connect(timer, &QTimer::timeout, this, [this, timer, service] { showWaiting(timer, service); });
    timer->start(kWaitMs);
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}

void BrowserViewController::netServiceBrowserDidFindServiceMoreComing(
    platform::NetServiceBrowser*, const std::shared_ptr<NetService>& service, bool moreComing) {
    // Services are appended unsorted; a batch of N finds sorts and reloads only once, on the call
    // where moreComing is false.
    _services.append(service);
    if (!moreComing) {
        sortAndUpdateUI();
    }
}

void BrowserViewController::netServiceBrowserDidRemoveServiceMoreComing(
    platform::NetServiceBrowser*, const std::shared_ptr<NetService>& service, bool moreComing) {
    // Removing the service that is being resolved stops that resolve first.
    if (_currentResolve && _currentResolve->isEqual(*service)) {
        stopCurrentResolve();
    }
    if (const auto known = findService(*service)) {
        _services.removeOne(known);
    }
    if (!moreComing) {
        sortAndUpdateUI();
    }
}

void BrowserViewController::netServiceDidResolveAddress(NetService* service) {
    // Callbacks from any service other than the current resolve are dropped.
    if (!_currentResolve || _currentResolve.get() != service) {
        return;
    }
    // A copy is kept because stopCurrentResolve empties _currentResolve.
    const auto resolved = _currentResolve;
    stopCurrentResolve();
    if (auto* delegate = _delegate.get()) {
        delegate->browserViewControllerDidResolveInstance(this, resolved);
    }
}

void BrowserViewController::netServiceDidNotResolve(NetService*, int) {
    // A failure stops the resolve without telling the delegate; the reload drops the spinner.
    stopCurrentResolve();
    reloadData();
}
