#include "jigsaw/screen/JigsawScreens.h"

#include "jigsaw/screen/PJBgImageListViewController.h"
#include "jigsaw/screen/PJPubSettingVersionsController.h"
#include "jigsaw/screen/PhotoJigsawViewController.h"
#include "platform/core/ClassRegistry.h"

void JigsawScreens::registerClasses() {
    using platform::ClassRegistry;
    ClassRegistry::registerClass<PhotoJigsawViewController>(
        QStringLiteral("PhotoJigsawViewController"));
    ClassRegistry::registerClass<PJBgImageListViewController>(
        QStringLiteral("PJBgImageListViewController"));
    ClassRegistry::registerClass<PJPubSettingVersionsController>(
        QStringLiteral("PJPubSettingVersionsController"));
}
