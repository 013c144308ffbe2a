/*
 * Registers PhotoJigsawViewController with the platform class registry under its jigsaw class
 * name, so it can be created by that name.
 */
#include "jigsaw/screen/JigsawScreens.h"

#include "jigsaw/JigsawNames.h"
#include "jigsaw/screen/PhotoJigsawViewController.h"
#include "platform/core/ClassRegistry.h"

void JigsawScreens::registerClasses() {
    using platform::ClassRegistry;
    ClassRegistry::registerClass<PhotoJigsawViewController>(
        jigsawnames::kPhotoJigsawViewController);
}
