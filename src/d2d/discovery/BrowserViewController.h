// A list of the network services of one type found in one domain, sorted by name, with a grey
// "searching" row while it is empty (after a first second of quiet). Tapping a service resolves
// it, with a spinner in its row once that takes a second; the delegate hears the resolved
// service (or none, from the Cancel button). Browsing runs from searchForServicesOfTypeInDomain
// until the list goes away. Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

#include "platform/core/DelegatePointer.h"
#include "platform/services/NetServiceBrowser.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class QTimer;
class BrowserViewController;

class BrowserViewControllerDelegate {
public:
    virtual ~BrowserViewControllerDelegate() = default;
    // `service` is null when the user cancelled.
    virtual void browserViewControllerDidResolveInstance(
        BrowserViewController* list, const std::shared_ptr<platform::NetService>& service) {}
};

class BrowserViewController : public platform::ViewController,
                              public platform::TableViewDataSource,
                              public platform::TableViewDelegate,
                              public platform::NetServiceBrowserDelegate,
                              public platform::NetServiceDelegate {
    Q_OBJECT
public:
    static constexpr int kWaitMs = 1000;

    BrowserViewController(const QString& title, bool showDisclosureIndicators,
                          bool showCancelButton, QObject* parent = nullptr);
    ~BrowserViewController() override;

    BrowserViewControllerDelegate* delegate() const { return _delegate.get(); }
    void setDelegate(BrowserViewControllerDelegate* delegate) { _delegate.reset(delegate); }
    QString searchingForServicesString() const { return _searchingForServicesString; }
    void setSearchingForServicesString(const QString& text);
    QString navigationPrompt() const { return m_prompt; }
    void setNavigationPrompt(const QString& prompt) { m_prompt = prompt; }

    // Restarts browsing from an empty list. False when no browse could be started.
    bool searchForServicesOfTypeInDomain(const QString& type, const QString& domain);
    void cancelAction();
    void stopCurrentResolve();
    void sortAndUpdateUI();
    void initialWaitOver();
    // Called after every reload; does nothing here.
    virtual void tableViewDidReloadData() {}

    const QList<std::shared_ptr<platform::NetService>>& services() const { return _services; }
    QList<std::shared_ptr<platform::NetService>>& services() { return _services; }
    bool isInitialWaitOver() const { return _initialWaitOver; }
    platform::TableView* tableView();
    void reloadData();

    // Table.
    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    std::optional<platform::IndexPath> tableViewWillSelectRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

    // Browsing and resolving.
    void netServiceBrowserDidFindServiceMoreComing(
        platform::NetServiceBrowser* browser, const std::shared_ptr<platform::NetService>& service,
        bool moreComing) override;
    void netServiceBrowserDidRemoveServiceMoreComing(
        platform::NetServiceBrowser* browser, const std::shared_ptr<platform::NetService>& service,
        bool moreComing) override;
    void netServiceDidResolveAddress(platform::NetService* service) override;
    void netServiceDidNotResolve(platform::NetService* service, int errorCode) override;

protected:
    void loadView() override;
    // The grey row shown while nothing is listed.
    platform::TableViewCell* searchingCell(platform::TableView* tableView);
    int searchingRowCount() const;
    std::shared_ptr<platform::NetService> findService(const platform::NetService& service) const;

    platform::DelegatePointer<BrowserViewControllerDelegate> _delegate;
    QString _searchingForServicesString;
    bool _showDisclosureIndicators = false;
    QList<std::shared_ptr<platform::NetService>> _services;
    platform::NetServiceBrowser* _netServiceBrowser = nullptr;
    std::shared_ptr<platform::NetService> _currentResolve;
    QPointer<QTimer> _timer;
    bool _needsActivityIndicator = false;
    bool _initialWaitOver = false;

private:
    void showWaiting(QTimer* timer, const std::shared_ptr<platform::NetService>& service);

    QPointer<platform::TableView> m_table;
    QString m_prompt;
};
