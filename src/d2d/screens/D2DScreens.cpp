/*
 * Registers the tab screen and the peer-list screen with the class registry under the d2dnames
 * keys, so other code can create them by name. Call it before any such lookup.
 */
#include "d2d/screens/D2DScreens.h"

#include "d2d/D2DNames.h"
#include "d2d/screens/BonjourListViewController.h"
#include "d2d/screens/iPhoneCommunicationTabController.h"
#include "platform/core/ClassRegistry.h"

void D2DScreens::registerClasses() {
    using platform::ClassRegistry;
    ClassRegistry::registerClass<iPhoneCommunicationTabController>(
        d2dnames::kIPhoneCommunicationTabController);
    ClassRegistry::registerClass<BonjourListViewController>(d2dnames::kBonjourListViewController);
}
