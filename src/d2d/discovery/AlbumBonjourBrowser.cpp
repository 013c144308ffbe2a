/*
 * Builds the list for an album browser: an instance of the class registered as
 * "BonjourListViewController" when the registry has one of the right type, titled with the domain,
 * or else a plain device-link list built from the same settings, with a log line.
 */
#include "d2d/discovery/AlbumBonjourBrowser.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"

D2DBrowserViewController* AlbumBonjourBrowser::makeList() {
    const QString name = QStringLiteral("BonjourListViewController");
    D2DBrowserViewController* list = nullptr;
    if (platform::ClassRegistry::contains(name)) {
        QObject* made = platform::ClassRegistry::create(name);
        list = qobject_cast<D2DBrowserViewController*>(made);
        // A registered class that is not a D2DBrowserViewController is deleted, and the fallback
        // below takes over.
        if (!list) {
            delete made;
        }
    }
    if (!list) {
        platform::log(QStringLiteral("Not available yet: %1").arg(name));
        list = new D2DBrowserViewController(_domain, _showDisclosureIndicators, _showCancelButton);
    } else {
        list->setTitle(_domain);
    }
    // The manager makes itself the list's device-link delegate right after.
    list->setDelegate(this);
    return list;
}
