// A list of the network services of one type found in one domain, sorted by name, with a grey
// "searching" row while it is empty (after a first second of quiet). Tapping a service resolves
// it, with a spinner in its row once that takes a second; the delegate hears the resolved
// service (or none, from the Cancel button). The list shows the found services of a peer model
// (D2DPeerModel), read only, and reloads at each of its notices: the device link's model, or one
// of the list's own that searchForServicesOfTypeInDomain fills by browsing until the list goes
// away. Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

#include "d2d/discovery/D2DPeerModel.h"
#include "platform/core/DelegatePointer.h"
#include "platform/services/NetService.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class QTimer;
class BrowserViewController;
class D2DPeerBrowsing;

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

    // The model shown: the one given, else the list's own (made on first use).
    const D2DPeerModel* model();
    // Shows another's model; the list only reads it.
    void setModel(const D2DPeerModel* model);

    // Shows the list's own model and restarts browsing into it, from an empty list. False when
    // no browse could be started.
    bool searchForServicesOfTypeInDomain(const QString& type, const QString& domain);
    void cancelAction();
    void stopCurrentResolve();
    void initialWaitOver();
    // Called after every reload; does nothing here.
    virtual void tableViewDidReloadData() {}

    const D2DPeerModel::ServiceList& services() { return model()->services(); }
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

    // Resolving a tapped service.
    void netServiceDidResolveAddress(platform::NetService* service) override;
    void netServiceDidNotResolve(platform::NetService* service, int errorCode) override;

protected:
    void loadView() override;
    // The grey row shown while nothing is listed.
    platform::TableViewCell* searchingCell(platform::TableView* tableView);
    int searchingRowCount() const;
    std::shared_ptr<platform::NetService> findService(const platform::NetService& service);

    platform::DelegatePointer<BrowserViewControllerDelegate> _delegate;
    QString _searchingForServicesString;
    bool _showDisclosureIndicators = false;
    std::shared_ptr<platform::NetService> _currentResolve;
    QPointer<QTimer> _timer;
    bool _needsActivityIndicator = false;
    bool _initialWaitOver = false;

private:
    void showWaiting(QTimer* timer, const std::shared_ptr<platform::NetService>& service);
    void watchModel(const D2DPeerModel* model);
    D2DPeerModel* ownModel();
    // The model changed: a resolve of a service that went away stops, and the table reloads.
    void modelChanged();

    QPointer<const D2DPeerModel> m_model;
    QPointer<D2DPeerModel> m_ownModel;  // a child, made on first use
    QMetaObject::Connection m_modelChanged;
    QPointer<D2DPeerBrowsing> m_browsing;  // a child, while the list browses itself

    QPointer<platform::TableView> m_table;
    QString m_prompt;
};
