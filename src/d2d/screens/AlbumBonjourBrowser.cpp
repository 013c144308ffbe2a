/*
 * Builds the browser's list screen from its registry name, falling back to the plain list built
 * with the browser's domain and button settings.
 */
#include "d2d/screens/AlbumBonjourBrowser.h"

#include "d2d/D2DNames.h"
#include "platform/core/ClassRegistry.h"

D2DBrowserViewController* AlbumBonjourBrowser::makeList() {
    auto* list = platform::ClassRegistry::create<D2DBrowserViewController>(
        d2dnames::kBonjourListViewController);
    if (!list) {
        list = new D2DBrowserViewController(_domain, _showDisclosureIndicators, _showCancelButton);
    } else {
        // The registry's list is made without arguments, so only its title is taken from the
        // domain.
        list->setTitle(_domain);
    }
    // The manager makes itself the list's device-link delegate right after.
    list->setDelegate(this);
    return list;
}
