/*
 * Provides the single other-notice instance and a static entry point that starts its check.
 */
#include "shell/notices/OtherService.h"

OtherService::OtherService() : UpdateNoticeService({QLatin1String("other"), kCounterKey, false}) {}

OtherService& OtherService::sharedOtherService() {
    // Lives until the process ends.
    static OtherService* instance = new OtherService;
    return *instance;
}

void OtherService::initAndCheckUpdateWithUpdateURLWithRootController(
    const QString& updateURL, platform::ViewController* rootController) {
    // Forwards to the base class's check on the one shared instance.
    sharedOtherService().initAndCheck(updateURL, rootController);
}
