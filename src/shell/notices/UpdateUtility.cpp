/*
 * Keeps the update notice as one never-deleted instance. Its Kind asks for the "update" query, its
 * own counter key and a passOn when the page closes. passOn hands the same root controller to
 * PushUtility with an empty address.
 */
#include "shell/notices/UpdateUtility.h"

#include "shell/notices/PushUtility.h"

UpdateUtility::UpdateUtility()
    : UpdateNoticeService({QLatin1String("update"), kCounterKey, true}) {}

UpdateUtility& UpdateUtility::sharedUpdateUtility() {
    // Lives until the process ends.
    static UpdateUtility* instance = new UpdateUtility;
    return *instance;
}

void UpdateUtility::initAndCheckUpdateWithUpdateURLWithRootController(
    const QString& updateURL, platform::ViewController* rootController) {
    sharedUpdateUtility().initAndCheck(updateURL, rootController);
}

void UpdateUtility::passOn() {
    PushUtility::initAndCheckPushURLWithRootController(QString(), rootViewController());
}
