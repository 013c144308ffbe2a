/*
 * Keeps the browser's settings and hands them to its list (BrowserViewController) once one is
 * installed as the root. The searching text and the title prompt are stored first and copied into
 * the list when it is installed, so setters called before or after setupBrowser both reach it. A
 * service the list resolves is passed to the browser delegate only if that list is still the
 * installed one.
 */
#include "d2d/screens/BonjourBrowser.h"

BonjourBrowser::BonjourBrowser(const QString& type, const QString& domain,
                               bool showDisclosureIndicators, bool showCancelButton,
                               QObject* parent)
    : NavigationController(parent),
      _type(type),
      _domain(domain),
      _showDisclosureIndicators(showDisclosureIndicators),
      _showCancelButton(showCancelButton) {}

void BonjourBrowser::setDelegate(BonjourBrowserDelegate* delegate) {
    // The same object becomes both the browser delegate and the navigation controller's delegate.
    _browserDelegate.reset(delegate);
    NavigationController::setDelegate(delegate);
}

void BonjourBrowser::setSearchingForServicesString(const QString& text) {
    _searchingForServicesString = text;
    if (_bvc) {
        _bvc->setSearchingForServicesString(text);
    }
}

void BonjourBrowser::setShowTitleInNavigationBar(bool show) {
    _showTitleInNavigationBar = show;
    if (_bvc) {
        // Turning the option off clears the prompt instead of leaving the old title.
        _bvc->setNavigationPrompt(show ? title() : QString());
    }
}

void BonjourBrowser::installList(BrowserViewController* list) {
    list->setSearchingForServicesString(_searchingForServicesString);
    _bvc = list;
    if (_showTitleInNavigationBar) {
        list->setNavigationPrompt(title());
    }
    setViewControllers({list});
}

void BonjourBrowser::setupBrowser() {
    auto* list = new BrowserViewController(_domain, _showDisclosureIndicators, _showCancelButton);
    list->setDelegate(this);
    list->setSearchingForServicesString(_searchingForServicesString);
    list->searchForServicesOfTypeInDomain(_type, _domain);
    installList(list);
}

void BonjourBrowser::browserViewControllerDidResolveInstance(
    BrowserViewController* list, const std::shared_ptr<platform::NetService>& service) {
    // A list that is no longer installed is ignored; a null service from the installed list (its
    // Cancel button) is still passed on.
    if (list != _bvc) {
        return;
    }
    if (auto* delegate = _browserDelegate.get()) {
        delegate->bonjourBrowserDidResolveInstance(this, service);
    }
}
