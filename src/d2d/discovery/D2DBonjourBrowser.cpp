/*
 * Builds and drives the device-link list for a browser. The constructor only stores the settings
 * and the localised searching text. setupBrowser makes the list, and startList makes it resolve
 * whatever it finds, sets its text, starts browsing and installs it. The lookups walk the list's
 * resolved entries in order and return the first match.
 */
#include "d2d/discovery/D2DBonjourBrowser.h"

#include "platform/core/Bundle.h"

D2DBonjourBrowser::D2DBonjourBrowser(const QString& type, const QString& domain, const QStringList&,
                                     bool showDisclosureIndicators, bool showCancelButton,
                                     QObject* parent)
    : BonjourBrowser(type, domain, showDisclosureIndicators, showCancelButton, parent) {
    _searchingForServicesString =
        platform::localizedString(QStringLiteral("Searching for services"));
}

D2DBrowserViewController* D2DBonjourBrowser::list() const {
    // Null when no list is installed or the installed one is of another class.
    return qobject_cast<D2DBrowserViewController*>(_bvc.data());
}

D2DBrowserViewController* D2DBonjourBrowser::makeList() {
    auto* list =
        new D2DBrowserViewController(_domain, _showDisclosureIndicators, _showCancelButton);
    list->setD2dDelegate(_d2dDelegate.get());
    return list;
}

void D2DBonjourBrowser::startList(D2DBrowserViewController* list) {
    // Resolving is switched on before browsing starts, so the first services found are resolved
    // too.
    list->setResolvesFoundServices(true);
    list->setSearchingForServicesString(_searchingForServicesString);
    list->searchForServicesOfTypeInDomain(_type, _domain);
    installList(list);
}

void D2DBonjourBrowser::setupBrowser() {
    // With an empty domain, no list is built and nothing is browsed.
    if (_domain.isEmpty()) {
        return;
    }
    startList(makeList());
}

void D2DBonjourBrowser::updateBrowserUI() {
    if (auto* browserList = list()) {
        browserList->reloadData();
    }
}

std::shared_ptr<D2DNetService> D2DBonjourBrowser::searchD2DServiceByDeviceID(
    const QString& deviceID) const {
    if (auto* browserList = list()) {
        for (const auto& entry : browserList->userinfos()) {
            // Entries whose profile has not arrived (no userInfo) never match.
            if (entry->userInfo() && entry->userInfo()->DeviceID() == deviceID) {
                return entry;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<D2DNetService> D2DBonjourBrowser::searchD2DServiceByHost(
    const QString& hostAndPort) const {
    if (auto* browserList = list()) {
        for (const auto& entry : browserList->userinfos()) {
            const auto& service = entry->netService();
            // Example: host "peer.local" on port 5000 matches "peer.local:5000"; entries without a
            // net service are skipped.
            if (service && QStringLiteral("%1:%2").arg(service->hostName()).arg(service->port()) ==
                               hostAndPort) {
                return entry;
            }
        }
    }
    return nullptr;
}
