// The device link's peer browser: a BonjourBrowser whose list is a D2DBrowserViewController
// showing the device link's peer model, read only (discovery fills the model; the browser itself
// browses nothing), with lookups of peer entries by device identifier and by "host:port". The
// chat is pushed onto its stack. Main thread only.
#pragma once

#include <QPointer>

#include "d2d/discovery/D2DPeerModel.h"
#include "d2d/screens/BonjourBrowser.h"
#include "d2d/screens/D2DBrowserViewController.h"

class D2DBonjourBrowser : public BonjourBrowser {
    Q_OBJECT
public:
    // A browser of `Browser`'s class (D2DBonjourBrowser or a subclass) showing `model`; with a
    // non-empty domain it builds its list. Custom domains are ignored. The searching text is the
    // localised "Searching for services".
    template <class Browser = D2DBonjourBrowser>
    static Browser* initForTypeInDomainCustomDomainsShowDisclosureIndicatorsShowCancelButton(
        const QString& type, const QString& domain, const QStringList& customDomains,
        bool showDisclosureIndicators, bool showCancelButton, const D2DPeerModel* model,
        QObject* parent = nullptr) {
        auto* browser = new Browser(type, domain, customDomains, showDisclosureIndicators,
                                    showCancelButton, parent);
        static_cast<D2DBonjourBrowser*>(browser)->m_model = model;
        browser->setupBrowser();
        return browser;
    }

    // Keeps the arguments only; initForType... also builds the list.
    D2DBonjourBrowser(const QString& type, const QString& domain, const QStringList& customDomains,
                      bool showDisclosureIndicators, bool showCancelButton,
                      QObject* parent = nullptr);

    D2DBonjourBrowserDelegate* d2dDelegate() const { return _d2dDelegate.get(); }
    // The device-link delegate of the browser and of its list.
    void setD2dDelegate(D2DBonjourBrowserDelegate* delegate);
    D2DBrowserViewController* list() const;
    const D2DPeerModel* model() const { return m_model; }

    void setupBrowser() override;
    // Reloads the list.
    void updateBrowserUI();
    // The first entry of the model whose peer has that device identifier / whose service is at
    // "host:port"; null when none.
    std::shared_ptr<D2DNetService> searchD2DServiceByDeviceID(const QString& deviceID) const;
    std::shared_ptr<D2DNetService> searchD2DServiceByHost(const QString& hostAndPort) const;

protected:
    // Builds the device-link list; subclasses choose the class.
    virtual D2DBrowserViewController* makeList();

    platform::DelegatePointer<D2DBonjourBrowserDelegate> _d2dDelegate;

private:
    QPointer<const D2DPeerModel> m_model;
};
