// The device link's peer browser: a BonjourBrowser whose list is a D2DBrowserViewController
// that resolves every service it finds, with lookups of peer entries by device identifier and
// by "host:port". Main thread only.
#pragma once

#include "d2d/discovery/BonjourBrowser.h"
#include "d2d/discovery/D2DBrowserViewController.h"

class D2DBonjourBrowser : public BonjourBrowser {
    Q_OBJECT
public:
    // A browser of `Browser`'s class (D2DBonjourBrowser or a subclass); with a non-empty domain
    // it builds its list and starts browsing. Custom domains are ignored. The searching text is
    // the localised "Searching for services".
    template <class Browser = D2DBonjourBrowser>
    static Browser* initForTypeInDomainCustomDomainsShowDisclosureIndicatorsShowCancelButton(
        const QString& type, const QString& domain, const QStringList& customDomains,
        bool showDisclosureIndicators, bool showCancelButton, QObject* parent = nullptr) {
        auto* browser = new Browser(type, domain, customDomains, showDisclosureIndicators,
                                    showCancelButton, parent);
        browser->setupBrowser();
        return browser;
    }

    // Keeps the arguments only; initForType... also builds the list.
    D2DBonjourBrowser(const QString& type, const QString& domain, const QStringList& customDomains,
                      bool showDisclosureIndicators, bool showCancelButton,
                      QObject* parent = nullptr);

    D2DBonjourBrowserDelegate* d2dDelegate() const { return _d2dDelegate.get(); }
    void setD2dDelegate(D2DBonjourBrowserDelegate* delegate) { _d2dDelegate.reset(delegate); }
    D2DBrowserViewController* list() const;

    void setupBrowser() override;
    // Reloads the list (after the manager changed its entries).
    void updateBrowserUI();
    // The first resolved entry whose peer has that device identifier / whose service is at
    // "host:port"; null when none.
    std::shared_ptr<D2DNetService> searchD2DServiceByDeviceID(const QString& deviceID) const;
    std::shared_ptr<D2DNetService> searchD2DServiceByHost(const QString& hostAndPort) const;

protected:
    // Builds (but does not yet browse with) the device-link list; subclasses choose the class.
    virtual D2DBrowserViewController* makeList();
    void startList(D2DBrowserViewController* list);

    platform::DelegatePointer<D2DBonjourBrowserDelegate> _d2dDelegate;
};
