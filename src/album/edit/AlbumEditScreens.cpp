#include "album/edit/AlbumEditScreens.h"

#include "album/edit/AlbumFolderEditInfoController.h"
#include "album/edit/AlbumFolderSortController.h"
#include "album/edit/AlbumSelectController.h"
#include "album/edit/PubEntranceViewController.h"
#include "platform/core/ClassRegistry.h"

void AlbumEditScreens::registerClasses() {
    using platform::ClassRegistry;
    ClassRegistry::registerClass<PubEntranceViewController>(
        QStringLiteral("PubEntranceViewController"));
    ClassRegistry::registerClass<AlbumSelectController>(QStringLiteral("AlbumSelectController"));
    ClassRegistry::registerClass<AlbumFolderSortController>(
        QStringLiteral("AlbumFolderSortController"));
    ClassRegistry::registerClass<AlbumFolderEditInfoController>(
        QStringLiteral("AlbumFolderEditInfoController"));
}
