// The other notice: the last of the maker-server notices, of the same shape as the update
// notice. Nothing follows it: the chain ends whatever happens. One instance per process.
// Main thread only.
#pragma once

#include "shell/notices/UpdateNoticeService.h"

class OtherService : public UpdateNoticeService {
    Q_OBJECT
public:
    static constexpr QLatin1String kCounterKey{"OtherService_Key_Current_CheckTimes"};

    static OtherService& sharedOtherService();
    static void initAndCheckUpdateWithUpdateURLWithRootController(
        const QString& updateURL, platform::ViewController* rootController);

protected:
    void passOn() override {}

private:
    OtherService();
};
