/*
 * Registers three screen controllers and nine sharer classes with platform::ClassRegistry, each
 * under a name constant from sharenames or shellnames. Code elsewhere can then ask for any of them
 * by a name string alone, without including its header.
 */
#include "share/container/ShareContainerScreens.h"

#include "platform/core/ClassRegistry.h"
#include "share/ShareNames.h"
#include "share/container/PubExportViewController.h"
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
#include "shell/ShellNames.h"

void ShareContainerScreens::registerClasses() {
    using platform::ClassRegistry;
    ClassRegistry::registerClass<PubExportViewController>(sharenames::kPubExportViewController);
    ClassRegistry::registerClass<SharedContainerTableViewController>(
        shellnames::kSharedContainerTableViewController);
    ClassRegistry::registerClass<PubShareController>(sharenames::kPubShareController);
    // The sharer names registered here are the same sharenames constants that PubShareController's
    // postWith passes to PstSharer::sharerWithClassName for its Twitter and Facebook entries.
    ClassRegistry::registerClass<PstTwitter>(sharenames::kPstTwitter);
    ClassRegistry::registerClass<PstKaixin>(sharenames::kPstKaixin);
    ClassRegistry::registerClass<PstSinaWeibo>(sharenames::kPstSinaWeibo);
    ClassRegistry::registerClass<PstQQ>(sharenames::kPstQQ);
    ClassRegistry::registerClass<Pst163>(sharenames::kPst163);
    ClassRegistry::registerClass<PstTumblr>(sharenames::kPstTumblr);
    ClassRegistry::registerClass<PstFlickr>(sharenames::kPstFlickr);
    ClassRegistry::registerClass<PstFacebook>(sharenames::kPstFacebook);
    ClassRegistry::registerClass<PstRenren>(sharenames::kPstRenren);
}
