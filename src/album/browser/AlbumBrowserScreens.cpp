/*
 * Makes the photo browser screen creatable by name: registerClasses enters
 * AlbumImageBrowserController in the class registry under its albumnames name.
 */
#include "album/browser/AlbumBrowserScreens.h"

#include "album/AlbumNames.h"
#include "album/browser/AlbumImageBrowserController.h"
#include "platform/core/ClassRegistry.h"

void AlbumBrowserScreens::registerClasses() {
    platform::ClassRegistry::registerClass<AlbumImageBrowserController>(
        albumnames::kAlbumImageBrowserController);
}
