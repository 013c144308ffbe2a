/*
 * Drives a table of the services read from a peer model. The model's changed signal reloads the
 * table. A tap starts resolving one service, held in _currentResolve, and a single-shot timer
 * turns on a spinner in its row if the resolve is still pending after kWaitMs. stopCurrentResolve
 * is the one teardown of that state; it runs before a new resolve, on success, on failure, when
 * the service leaves the model, and in the destructor. Browsing is optional:
 * searchForServicesOfTypeInDomain makes a D2DPeerBrowsing child that fills the list's own model.
 */
#include "d2d/screens/BrowserViewController.h"

#include <QTimer>

#include "d2d/discovery/D2DPeerBrowsing.h"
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
    // Until this fires, an empty list shows no searching row, so a brief empty spell at the start
    // shows nothing.
    QTimer::singleShot(kWaitMs, this, &BrowserViewController::initialWaitOver);
}

BrowserViewController::~BrowserViewController() {
    // Detaches the resolving service's delegate before the list is destroyed.
    stopCurrentResolve();
    delete m_browsing;  // stops the browse before the list's own model goes
}

const D2DPeerModel* BrowserViewController::model() {
    if (!m_model) {
        // A new empty model: nothing shown changes, so nothing reloads (this may be asked from
        // inside a reload).
        watchModel(ownModel());
    }
    return m_model;
}

D2DPeerModel* BrowserViewController::ownModel() {
    if (!m_ownModel) {
        m_ownModel = new D2DPeerModel(this);
    }
    return m_ownModel;
}

void BrowserViewController::setModel(const D2DPeerModel* model) {
    // Unlike the lazy path in model(), an explicit change reloads at once and stops a resolve
    // whose service is missing from the new model.
    watchModel(model);
    modelChanged();
}

void BrowserViewController::watchModel(const D2DPeerModel* model) {
    // Only one changed connection is kept, so after a switch the previous model no longer reloads
    // this list.
    disconnect(m_modelChanged);
    m_model = model;
    if (model) {
        m_modelChanged =
            connect(model, &D2DPeerModel::changed, this, &BrowserViewController::modelChanged);
    }
}

void BrowserViewController::modelChanged() {
    // E.g. a peer that leaves while its row spins ends the resolve, and the reload drops its row.
    if (_currentResolve && !findService(*_currentResolve)) {
        stopCurrentResolve();
    }
    reloadData();
}

void BrowserViewController::loadView() {
    ViewController::loadView();
    m_table = new TableView(view()->bounds(), platform::TableViewStyle::Plain);
    m_table->setAutoresizingMask(platform::View::FlexibleWidth | platform::View::FlexibleHeight);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    view()->addSubview(m_table);
}

TableView* BrowserViewController::tableView() {
    // Asking for the view loads it, and loadView builds m_table.
    view();
    return m_table;
}

void BrowserViewController::reloadData() {
    // Before the view loads there is no table, but tableViewDidReloadData is still called.
    if (isViewLoaded() && m_table) {
        m_table->reloadData();
    }
    tableViewDidReloadData();
}

void BrowserViewController::setSearchingForServicesString(const QString& text) {
    _searchingForServicesString = text;
    // The searching text appears only in an empty list, so only then does it need a reload.
    if (services().isEmpty()) {
        reloadData();
    }
}

bool BrowserViewController::searchForServicesOfTypeInDomain(const QString& type,
                                                            const QString& domain) {
    stopCurrentResolve();
    if (!m_browsing) {
        m_browsing = new D2DPeerBrowsing(ownModel(), this);
    }
    // Browsing fills the list's own model, so the list switches back to it even after setModel.
    if (m_model != m_ownModel) {
        watchModel(m_ownModel);
    }
    const bool started = m_browsing->searchForServicesOfTypeInDomain(type, domain);
    reloadData();
    return started;
}

void BrowserViewController::cancelAction() {
    if (auto* delegate = _delegate.get()) {
        delegate->browserViewControllerDidResolveInstance(this, nullptr);
    }
}

void BrowserViewController::stopCurrentResolve() {
    // The flag goes off and the timer is dropped first, so a pending showWaiting finds no matching
    // timer.
    _needsActivityIndicator = false;
    if (_timer) {
        _timer->stop();
        _timer->deleteLater();
    }
    _timer = nullptr;
    if (_currentResolve) {
        // _currentResolve is already null, and the delegate detached, by the time stop() runs, so
        // no resolve notice comes back here.
        const auto resolve = std::move(_currentResolve);
        resolve->setDelegate(nullptr);
        resolve->stop();
    }
}

void BrowserViewController::initialWaitOver() {
    _initialWaitOver = true;
    if (services().isEmpty()) {
        reloadData();
    }
}

void BrowserViewController::showWaiting(QTimer* timer, const std::shared_ptr<NetService>& service) {
    // The timer and the service are captured at the tap; a later tap or a stop replaces them, so a
    // stale timeout does nothing.
    if (timer != _timer || service != _currentResolve) {
        return;
    }
    _needsActivityIndicator = true;
    // Only the resolving row reloads to show its spinner; a service no longer listed draws
    // nothing.
    const qsizetype row = services().indexOf(service);
    if (row >= 0 && isViewLoaded()) {
        const IndexPath path{0, int(row)};
        m_table->reloadRowsAtIndexPathsWithRowAnimation({path},
                                                        platform::TableViewRowAnimation::None);
        m_table->deselectRowAtIndexPathAnimated(path, false);
    }
}

std::shared_ptr<NetService> BrowserViewController::findService(const NetService& service) {
    for (const auto& known : services()) {
        // Matched with isEqual, not by pointer, so a model that replaced the entry with an equal
        // one keeps the resolve alive.
        if (known->isEqual(service)) {
            return known;
        }
    }
    return nullptr;
}

int BrowserViewController::searchingRowCount() const {
    // E.g. with the text set and the first second passed this gives 1; with empty text, or still
    // waiting, it gives 0.
    return !_searchingForServicesString.isEmpty() && _initialWaitOver ? 1 : 0;
}

int BrowserViewController::tableViewNumberOfRowsInSection(TableView*, int) {
    const int count = int(services().size());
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
    if (services().isEmpty()) {
        // While nothing is listed, any row index gets the searching cell.
        return searchingCell(tableView);
    }
    TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("Service"));
    if (!cell) {
        cell = new TableViewCell(platform::TableViewCellStyle::Default, QStringLiteral("Service"));
    }
    const auto& service = services().at(indexPath.row);
    cell->textLabel()->setText(service->name());
    cell->textLabel()->setTextColor(Qt::black);
    cell->setAccessoryType(_showDisclosureIndicators
                               ? platform::TableViewCellAccessoryType::DisclosureIndicator
                               : platform::TableViewCellAccessoryType::None);
    // A reused cell loses its spinner unless it is the resolving row and the delay has passed.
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
    if (services().isEmpty()) {
        // The searching row cannot be selected.
        return std::nullopt;
    }
    return indexPath;
}

void BrowserViewController::tableViewDidSelectRowAtIndexPath(TableView* tableView,
                                                             const IndexPath& indexPath) {
    // A row past the end, e.g. after the model shrank, does nothing.
    if (indexPath.row >= services().size()) {
        return;
    }
    if (_currentResolve) {
        // The old row's index is taken before stopping, so a reload can clear its spinner.
        const qsizetype old = services().indexOf(_currentResolve);
        stopCurrentResolve();
        if (old >= 0) {
            tableView->reloadRowsAtIndexPathsWithRowAnimation(
                {IndexPath{0, int(old)}}, platform::TableViewRowAnimation::None);
        }
    }
    _currentResolve = services().at(indexPath.row);
    _currentResolve->setDelegate(this);
    _currentResolve->resolveWithTimeout(0);
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    _timer = timer;
    const auto service = _currentResolve;
    connect(timer, &QTimer::timeout, this, [this, timer, service] { showWaiting(timer, service); });
    timer->start(kWaitMs);
    tableView->deselectRowAtIndexPathAnimated(indexPath, true);
}

void BrowserViewController::netServiceDidResolveAddress(NetService* service) {
    // Notices from a service that is not the one being resolved are dropped.
    if (!_currentResolve || _currentResolve.get() != service) {
        return;
    }
    // Copied before stopCurrentResolve clears _currentResolve, so the delegate still receives the
    // service.
    const auto resolved = _currentResolve;
    stopCurrentResolve();
    if (auto* delegate = _delegate.get()) {
        delegate->browserViewControllerDidResolveInstance(this, resolved);
    }
}

void BrowserViewController::netServiceDidNotResolve(NetService*, int) {
    // A failure only clears the spinner by reloading; the delegate hears nothing.
    stopCurrentResolve();
    reloadData();
}
