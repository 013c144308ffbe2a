/*
 * Makes the four album editing controllers constructible by name, each registered under its
 * albumnames constant that other screens use to open it.
 */
#include "album/edit/AlbumEditScreens.h"

#include "album/AlbumNames.h"
#include "album/edit/AlbumFolderEditInfoController.h"
#include "album/edit/AlbumFolderSortController.h"
#include "album/edit/AlbumSelectController.h"
#include "album/edit/PubEntranceViewController.h"
#include "platform/core/ClassRegistry.h"

void AlbumEditScreens::registerClasses() {
    using platform::ClassRegistry;
    // This must run before any screen looks up one of these names.
    ClassRegistry::registerClass<PubEntranceViewController>(albumnames::kPubEntranceViewController);
    ClassRegistry::registerClass<AlbumSelectController>(albumnames::kAlbumSelectController);
    ClassRegistry::registerClass<AlbumFolderSortController>(albumnames::kAlbumFolderSortController);
    ClassRegistry::registerClass<AlbumFolderEditInfoController>(
        albumnames::kAlbumFolderEditInfoController);
}
