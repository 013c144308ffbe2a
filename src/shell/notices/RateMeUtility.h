// The rating prompt: every launch is counted, and every eleventh one asks the user to rate the
// application in the platform's store. Once the user went to rate it, it never counts or asks
// again. The counter and the "done" flag live in user defaults and are written at once.
// One instance per process. Main thread only.
#pragma once

#include <QLatin1String>
#include <QString>
#include <QUrl>

#include "platform/ui/AlertView.h"

class RateMeUtility : public platform::AlertViewDelegate {
public:
    static constexpr QLatin1String kCheckTimesKey{"RATEME_KEY_CHECK_TIMES"};
    static constexpr QLatin1String kDontCheckAgainKey{"RATEME_KEY_DOT_CHECK_AGAIN"};
    static constexpr int kLaunchesPerPrompt = 11;

    // The launch entry: counts this launch with the application's store identifier; an empty
    // identifier skips the whole check, counter included.
    static void initAndCheckRate(const QString& appID);
    static RateMeUtility& shareRateMeUtility();

    QString appID() const { return m_appID; }

    void checkForRate();
    void showRateAlert();
    static QString getRateMeLocalizedString(const QString& key);
    // The store application's review page of `identifier`.
    static QUrl getAppReviewsURLString(const QString& identifier);

    // The rating alert's answer: 1 rates (and stops for good), 0 waits for the next prompt.
    void alertViewClickedButtonAtIndex(platform::AlertView* alertView, int buttonIndex) override;

    RateMeUtility(const RateMeUtility&) = delete;
    RateMeUtility& operator=(const RateMeUtility&) = delete;

private:
    RateMeUtility() = default;
    ~RateMeUtility() override = default;

    QString m_appID;
};
