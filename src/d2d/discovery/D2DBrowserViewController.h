// The peer list of the device link: every service found is resolved at once and becomes a peer
// entry (userinfos); only entries whose profile arrived (displayServices, filled by the
// device-link manager) are listed, by user name and device type. Tapping a listed peer hands it
// to the device-link delegate, which opens the chat. Main thread only.
#pragma once

#include <memory>

#include "d2d/discovery/BrowserViewController.h"
#include "d2d/store/D2DNetService.h"

class D2DBrowserViewController;

class D2DBonjourBrowserDelegate {
public:
    virtual ~D2DBonjourBrowserDelegate() = default;
    virtual void bonjourBrowserDidSelectedInstance(D2DBrowserViewController* list,
                                                   const std::shared_ptr<D2DNetService>& entry) {}
    virtual void bonjourBrowserDidResolveInstance(
        D2DBrowserViewController* list, const std::shared_ptr<platform::NetService>& service) {}
    virtual void bonjourBrowserDidRemovedService(D2DBrowserViewController* list,
                                                 const std::shared_ptr<D2DNetService>& entry) {}
};

class D2DBrowserViewController : public BrowserViewController {
    Q_OBJECT
public:
    using EntryList = D2DNetServiceList;

    D2DBrowserViewController(const QString& title, bool showDisclosureIndicators,
                             bool showCancelButton, QObject* parent = nullptr);

    // Whether found services are resolved at once (set by a device-link browser).
    void setResolvesFoundServices(bool resolves) { m_resolvesFound = resolves; }

    EntryList& userinfos() { return _userinfos; }
    void setUserinfos(const EntryList& entries) { _userinfos = entries; }
    EntryList& displayServices() { return _displayServices; }
    void setDisplayServices(const EntryList& entries) { _displayServices = entries; }
    std::shared_ptr<D2DNetService> currentSendService() const { return currentSendService_; }
    void setCurrentSendService(std::shared_ptr<D2DNetService> entry) {
        currentSendService_ = std::move(entry);
    }
    D2DBonjourBrowserDelegate* d2dDelegate() const { return _d2dDelegate.get(); }
    void setD2dDelegate(D2DBonjourBrowserDelegate* delegate) { _d2dDelegate.reset(delegate); }

    int tableViewNumberOfRowsInSection(platform::TableView* tableView, int section) override;
    platform::TableViewCell* tableViewCellForRowAtIndexPath(
        platform::TableView* tableView, const platform::IndexPath& indexPath) override;
    void tableViewDidSelectRowAtIndexPath(platform::TableView* tableView,
                                          const platform::IndexPath& indexPath) override;

    void netServiceBrowserDidFindServiceMoreComing(
        platform::NetServiceBrowser* browser, const std::shared_ptr<platform::NetService>& service,
        bool moreComing) override;
    void netServiceBrowserDidRemoveServiceMoreComing(
        platform::NetServiceBrowser* browser, const std::shared_ptr<platform::NetService>& service,
        bool moreComing) override;
    void netServiceDidResolveAddress(platform::NetService* service) override;
    void netServiceDidNotResolve(platform::NetService* service, int errorCode) override;

protected:
    EntryList _userinfos;
    EntryList _displayServices;
    std::shared_ptr<D2DNetService> currentSendService_;
    platform::DelegatePointer<D2DBonjourBrowserDelegate> _d2dDelegate;

private:
    bool m_resolvesFound = false;
    QList<std::shared_ptr<platform::NetService>> m_resolving;
};
