#include "share/container/ShareContainerScreens.h"

#include "platform/core/ClassRegistry.h"
#include "share/container/ExporterViewController.h"
#include "share/container/PubExportViewController.h"
#include "share/container/PubSettingShareController.h"
#include "share/container/PubShareController.h"
#include "share/container/SharedContainerTableViewController.h"
#include "share/services/facebook/PstFacebook.h"
#include "share/services/flickr/PstFlickr.h"
#include "share/services/kaixin/PstKaixin.h"
#include "share/services/netease/Pst163.h"
#include "share/services/qq/PstQQ.h"
#include "share/services/renren/PstRenren.h"
#include "share/services/sina/PstSinaWeibo.h"
#include "share/services/tumblr/PstTumblr.h"
#include "share/services/twitter/PstTwitter.h"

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
