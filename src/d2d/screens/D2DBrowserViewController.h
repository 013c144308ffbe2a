// The peer list of the device link: it shows the peers of its peer model whose profile arrived
// (displayServices), by user name and device type; the model's entries are found, resolved and
// listed by discovery and the peer directory, never by the list. Tapping a listed peer hands it
// to the device-link delegate, which opens the chat. Main thread only.
#pragma once

#include <memory>

#include "d2d/screens/BrowserViewController.h"
#include "d2d/store/D2DNetService.h"

class D2DBrowserViewController;

class D2DBonjourBrowserDelegate {
public:
    virtual ~D2DBonjourBrowserDelegate() = default;
    virtual void bonjourBrowserDidSelectedInstance(D2DBrowserViewController* list,
                                                   const std::shared_ptr<D2DNetService>& entry) {}
};

class D2DBrowserViewController : public BrowserViewController {
    Q_OBJECT
public:
    using EntryList = D2DNetServiceList;

    D2DBrowserViewController(const QString& title, bool showDisclosureIndicators,
                             bool showCancelButton, QObject* parent = nullptr);

    // The model's entries (resolved) and those whose profile arrived (listed).
    const EntryList& userinfos() { return model()->userinfos(); }
    const EntryList& displayServices() { return model()->displayServices(); }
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

protected:
    std::shared_ptr<D2DNetService> currentSendService_;
    platform::DelegatePointer<D2DBonjourBrowserDelegate> _d2dDelegate;
};
