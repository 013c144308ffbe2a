// A general browser of network services: a navigation stack whose root is the list of services
// (BrowserViewController); a resolved service is passed on to the browser's delegate, which is
// also the navigation controller's delegate. The general initialiser builds nothing; the device-
// link browsers build themselves (setupBrowser). The general list browses by itself (into a
// model of its own); the device-link list shows the device link's peer model. Main thread only.
#pragma once

#include <QPointer>
#include <QString>

#include <memory>

#include "d2d/screens/BrowserViewController.h"
#include "platform/ui/NavigationController.h"

class BonjourBrowser;

class BonjourBrowserDelegate : public platform::NavigationControllerDelegate {
public:
    virtual void bonjourBrowserDidResolveInstance(
        BonjourBrowser* browser, const std::shared_ptr<platform::NetService>& service) {}
};

class BonjourBrowser : public platform::NavigationController, public BrowserViewControllerDelegate {
    Q_OBJECT
public:
    // Does nothing but keep the arguments (only the device-link browser builds itself).
    BonjourBrowser(const QString& type, const QString& domain, bool showDisclosureIndicators,
                   bool showCancelButton, QObject* parent = nullptr);

    BonjourBrowserDelegate* delegate() const { return _browserDelegate.get(); }
    void setDelegate(BonjourBrowserDelegate* delegate);
    BrowserViewController* bvc() const { return _bvc; }
    QString type() const { return _type; }
    QString domain() const { return _domain; }
    bool showDisclosureIndicators() const { return _showDisclosureIndicators; }
    bool showCancelButton() const { return _showCancelButton; }
    QString searchingForServicesString() const { return _searchingForServicesString; }
    void setSearchingForServicesString(const QString& text);
    bool showTitleInNavigationBar() const { return _showTitleInNavigationBar; }
    void setShowTitleInNavigationBar(bool show);

    // Builds the list, starts browsing and makes the list the root of the stack.
    virtual void setupBrowser();

    void browserViewControllerDidResolveInstance(
        BrowserViewController* list, const std::shared_ptr<platform::NetService>& service) override;

protected:
    // Puts the list in place as the root screen.
    void installList(BrowserViewController* list);

    platform::DelegatePointer<BonjourBrowserDelegate> _browserDelegate;
    QPointer<BrowserViewController> _bvc;
    QString _type;
    QString _domain;
    bool _showDisclosureIndicators = false;
    QString _searchingForServicesString;
    bool _showCancelButton = false;
    bool _showTitleInNavigationBar = false;
};
