/*
 * Builds the device link's browser around a list that shows a given peer model instead of
 * browsing, and routes the device-link delegate to both the browser and its list. The static
 * initialiser sets the model before setupBrowser runs, because setupBrowser hands it to the list.
 * The lookups read the same model and return null when there is none.
 */
#include "d2d/screens/D2DBonjourBrowser.h"

#include "platform/core/Bundle.h"

D2DBonjourBrowser::D2DBonjourBrowser(const QString& type, const QString& domain, const QStringList&,
                                     bool showDisclosureIndicators, bool showCancelButton,
                                     QObject* parent)
    : BonjourBrowser(type, domain, showDisclosureIndicators, showCancelButton, parent) {
    _searchingForServicesString =
        platform::localizedString(QStringLiteral("Searching for services"));
}

void D2DBonjourBrowser::setD2dDelegate(D2DBonjourBrowserDelegate* delegate) {
    _d2dDelegate.reset(delegate);
    // A delegate set after the list exists reaches it here.
    if (auto* browserList = list()) {
        browserList->setD2dDelegate(delegate);
    }
}

D2DBrowserViewController* D2DBonjourBrowser::list() const {
    // Null when no list is installed, or when the installed one is not a D2DBrowserViewController.
    return qobject_cast<D2DBrowserViewController*>(_bvc.data());
}

D2DBrowserViewController* D2DBonjourBrowser::makeList() {
    auto* list =
        new D2DBrowserViewController(_domain, _showDisclosureIndicators, _showCancelButton);
    // A delegate set before the list existed is passed on here.
    list->setD2dDelegate(_d2dDelegate.get());
    return list;
}

void D2DBonjourBrowser::setupBrowser() {
    // With an empty domain no list is made, so list() stays null and updateBrowserUI does nothing.
    if (_domain.isEmpty()) {
        return;
    }
    D2DBrowserViewController* list = makeList();
    // Without a model, the list falls back to an empty model of its own.
    if (m_model) {
        list->setModel(m_model);
    }
    installList(list);
}

void D2DBonjourBrowser::updateBrowserUI() {
    if (auto* browserList = list()) {
        browserList->reloadData();
    }
}

std::shared_ptr<D2DNetService> D2DBonjourBrowser::searchD2DServiceByDeviceID(
    const QString& deviceID) const {
    return m_model ? m_model->searchD2DServiceByDeviceID(deviceID) : nullptr;
}

std::shared_ptr<D2DNetService> D2DBonjourBrowser::searchD2DServiceByHost(
    const QString& hostAndPort) const {
    return m_model ? m_model->searchD2DServiceByHost(hostAndPort) : nullptr;
}
