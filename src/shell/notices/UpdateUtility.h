// The update notice: the first of the maker-server notices at start-up. It asks the notice
// server whether a new version exists and shows the answer as an alert (Skip and Update, or only
// Update for a required update) or as a web page. When it ends without sending the user to the
// update (no answer, nothing to show, Skip, the page closed) the recommendation notice follows.
// One instance per process. Main thread only.
#pragma once

#include "shell/notices/UpdateNoticeService.h"

class UpdateUtility : public UpdateNoticeService {
    Q_OBJECT
public:
    static constexpr QLatin1String kCounterKey{"UpdateUtility_Key_Current_CheckTimes"};

    static UpdateUtility& sharedUpdateUtility();
    // `updateURL` empty means the built-in address; `rootController` presents the web page.
    static void initAndCheckUpdateWithUpdateURLWithRootController(
        const QString& updateURL, platform::ViewController* rootController);

protected:
    void passOn() override;

private:
    UpdateUtility();
};
