#include "share/container/ShareContainerScreens.h"

#include "platform/core/ClassRegistry.h"
#include "share/container/ExporterViewController.h"
#include "share/container/PubExportViewController.h"
#include "share/container/PubSettingShareController.h"
#include "share/container/PubShareController.h"
#include "share/container/SharedContainerTableViewController.h"
#include "share/sharers/Pst163.h"
#include "share/sharers/PstFacebook.h"
#include "share/sharers/PstFlickr.h"
#include "share/sharers/PstKaixin.h"
#include "share/sharers/PstQQ.h"
#include "share/sharers/PstRenren.h"
#include "share/sharers/PstSinaWeibo.h"
#include "share/sharers/PstTumblr.h"
#include "share/sharers/PstTwitter.h"

void ShareContainerScreens::registerClasses() {
    using platform::ClassRegistry;
    ClassRegistry::registerClass<PubExportViewController>(
        QStringLiteral("PubExportViewController"));
    ClassRegistry::registerClass<ExporterViewController>(QStringLiteral("ExporterViewController"));
    ClassRegistry::registerClass<SharedContainerTableViewController>(
        QStringLiteral("SharedContainerTableViewController"));
    ClassRegistry::registerClass<PubShareController>(QStringLiteral("PubShareController"));
    ClassRegistry::registerClass<PubSettingShareController>(
        QStringLiteral("PubSettingShareController"));
    ClassRegistry::registerClass<PstTwitter>(QStringLiteral("PstTwitter"));
    ClassRegistry::registerClass<PstKaixin>(QStringLiteral("PstKaixin"));
    ClassRegistry::registerClass<PstSinaWeibo>(QStringLiteral("PstSinaWeibo"));
    ClassRegistry::registerClass<PstQQ>(QStringLiteral("PstQQ"));
    ClassRegistry::registerClass<Pst163>(QStringLiteral("Pst163"));
    ClassRegistry::registerClass<PstTumblr>(QStringLiteral("PstTumblr"));
    ClassRegistry::registerClass<PstFlickr>(QStringLiteral("PstFlickr"));
    ClassRegistry::registerClass<PstFacebook>(QStringLiteral("PstFacebook"));
    ClassRegistry::registerClass<PstRenren>(QStringLiteral("PstRenren"));
}
